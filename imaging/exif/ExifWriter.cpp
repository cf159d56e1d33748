/*
 * Gathers tags in an exiv2 tag set and turns them into a complete APP1 segment. copyTagsFrom,
 * addTag and setThumbnail may be called in any order before serialize, and where two of them set
 * the same tag the later call wins. Exceptions from exiv2 stop at each of these methods and become
 * a last error. The byte order is little-endian until copyTagsFrom takes over that of its source.
 */
#include "imaging/exif/ExifWriter.h"

#include "imaging/Error.h"
#include "imaging/exif/ExifContent.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/exif/ExifStructure.h"
#include "imaging/jpeg/JpegMarker.h"

#include <bit>
#include <exception>

namespace imaging {

namespace {

// Accepts exactly one standard IFD bit. A combined mask such as 3, or kExifIfdOther, gives
// nullptr, which addTag rejects.
const char* groupOfIfd(unsigned ifd) {
    switch (ifd) {
    case kExifIfd0:
        return "Image";
    case kExifIfdExif:
        return "Photo";
    case kExifIfdGps:
        return "GPSInfo";
    case kExifIfdInterop:
        return "Iop";
    case kExifIfd1:
        return "Thumbnail";
    default:
        return nullptr;
    }
}

// The order in which addTag's values are read: callers pass numbers as they lie in memory, and
// serialize later converts them to the output order.
constexpr Exiv2::ByteOrder kHostOrder =
    std::endian::native == std::endian::big ? Exiv2::bigEndian : Exiv2::littleEndian;

} // namespace

ExifWriter::ExifWriter() : content_(std::make_unique<ExifContent>()) {
    ExifContent::prepareLibrary();
}
ExifWriter::~ExifWriter() = default;

// Merges instead of replacing the set: tags the source lacks stay as they were.
bool ExifWriter::copyTagsFrom(const ExifReader& reader) {
    try {
        const ExifContent& from = reader.content();
        for (const Exiv2::Exifdatum& d : from.data) {
            const Exiv2::ExifKey key(d.key());
            auto existing = content_->data.findKey(key);
            // add would append a second entry under the same key, so an existing one is
            // overwritten. If the source repeats a key, its last value remains.
            if (existing != content_->data.end())
                *existing = d;
            else
                content_->data.add(d);
        }
        content_->byteOrder = from.byteOrder;
        setLastError(Error::None);
        return true;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
    } catch (const std::exception&) {
        setLastError(Error::Corrupt);
    }
    return false;
}

bool ExifWriter::addTag(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                        std::span<const std::uint8_t> values, unsigned ifd) {
    const unsigned size = ExifStructure::typeSize(type);
    const char* group = groupOfIfd(ifd);
    // The byte count must match exactly: two SHORTs need 4 bytes. The product is taken in 64 bits
    // because 0x80000000 SHORTs would wrap to 0 in 32 and match an empty span.
    if (size == 0 || group == nullptr || count == 0 ||
        static_cast<std::uint64_t>(count) * size != values.size() || values.size() > kJpegMaxPayload) {
        setLastError(Error::BadParameter);
        return false;
    }
    try {
        const Exiv2::ExifKey key(tag, group);
        // The cast holds because typeSize has limited the type to the TIFF numbers 1 to 12, which
        // exiv2 uses as its own type ids.
        auto value = Exiv2::Value::create(static_cast<Exiv2::TypeId>(type));
        // Bytes read as given: an ASCII value keeps exactly `count` characters.
        if (value->read(values.data(), static_cast<long>(values.size()), kHostOrder) != 0) {
            setLastError(Error::BadParameter);
            return false;
        }
        auto existing = content_->data.findKey(key);
        if (existing != content_->data.end())
            existing->setValue(value.get());
        else
            content_->data.add(key, value.get());
        setLastError(Error::None);
        return true;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
    } catch (const std::exception&) {
        setLastError(Error::BadParameter);
    }
    return false;
}

bool ExifWriter::setThumbnail(std::span<const std::uint8_t> jpeg) {
    // A first limit only; whether the thumbnail fits together with the tags shows in serialize.
    if (jpeg.empty() || jpeg.size() > kJpegMaxPayload) {
        setLastError(Error::BadParameter);
        return false;
    }
    try {
        Exiv2::ExifThumb thumb(content_->data);
        thumb.setJpegThumbnail(jpeg.data(), static_cast<long>(jpeg.size()));
        setLastError(Error::None);
        return true;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
    } catch (const std::exception&) {
        setLastError(Error::BadParameter);
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> ExifWriter::serialize() const {
    try {
        Exiv2::Blob tiff;
        // The null source tells exiv2 there is no earlier block to update, so the whole structure
        // is built from the tag set.
        Exiv2::ExifParser::encode(tiff, nullptr, 0, content_->byteOrder, content_->data);
        // A set without tags encodes to nothing and is reported as BadParameter instead of giving
        // an empty segment.
        if (tiff.empty()) {
            setLastError(Error::BadParameter);
            return std::nullopt;
        }
        // exiv2 drops what it can to fit a segment, but may still overrun.
        const std::size_t payload = 6 + tiff.size();
        if (payload > kJpegMaxPayload) {
            setLastError(Error::TooLarge);
            return std::nullopt;
        }
        // The segment length counts its own two bytes but not the marker. A TIFF part of 1000
        // bytes makes a payload of 1006 and a length of 1008, stored high byte first as 03 F0.
        const std::size_t length = payload + 2;
        std::vector<std::uint8_t> block{0xFF,
                                        0xE1,
                                        static_cast<std::uint8_t>(length >> 8),
                                        static_cast<std::uint8_t>(length & 0xFF),
                                        'E',
                                        'x',
                                        'i',
                                        'f',
                                        0,
                                        0};
        // The TIFF structure starts at offset 10 of the result, after the marker, the length and
        // "Exif\0\0".
        block.insert(block.end(), tiff.begin(), tiff.end());
        setLastError(Error::None);
        return block;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
    } catch (const std::exception&) {
        setLastError(Error::Corrupt);
    }
    return std::nullopt;
}

} // namespace imaging
