/*
 * Narrows a JPEG to its EXIF payload, has ExifStructure walk the TIFF structure, and lets exiv2
 * decode only a block that passed. The decoded tags and their byte order are kept in an
 * ExifContent the reader owns, which the queries and ExifWriter work from. Exiv2's group names are
 * translated to ExifIfdMask bits on the way.
 */
#include "imaging/exif/ExifReader.h"

#include "imaging/Error.h"
#include "imaging/exif/ExifContent.h"
#include "imaging/exif/ExifStructure.h"
#include "imaging/jpeg/JpegHeader.h"

#include <exception>
#include <string_view>

namespace imaging {

namespace {

// Has to agree with groupOfIfd in ExifWriter. Groups not named here, such as those of maker notes,
// fall under kExifIfdOther.
unsigned ifdOfGroup(const std::string& group) {
    if (group == "Image")
        return kExifIfd0;
    if (group == "Photo")
        return kExifIfdExif;
    if (group == "GPSInfo")
        return kExifIfdGps;
    if (group == "Iop")
        return kExifIfdInterop;
    if (group == "Thumbnail")
        return kExifIfd1;
    return kExifIfdOther;
}

} // namespace

ExifReader::ExifReader() : content_(std::make_unique<ExifContent>()) {}
// Defined here because destroying the unique_ptr needs the complete ExifContent, which the header
// only declares.
ExifReader::~ExifReader() = default;

std::unique_ptr<ExifReader> ExifReader::fromJpeg(std::span<const std::uint8_t> jpeg) {
    const auto header = JpegHeader::parse(jpeg);
    if (!header)
        return nullptr;
    const JpegSegment* app1 = header->exifSegment();
    if (!app1) {
        // Error None with a null result tells the caller that the JPEG simply has no EXIF.
        setLastError(Error::None);
        return nullptr;
    }
    // Skips the six bytes of "Exif\0\0", so that offsets count from the TIFF header.
    return fromTiff(app1->payload.subspan(6));
}

std::unique_ptr<ExifReader> ExifReader::fromTiff(std::span<const std::uint8_t> tiff) {
    // exiv2 takes a 32-bit length, so a longer span would be cut by the cast below.
    if (!ExifStructure::parse(tiff) || tiff.size() > UINT32_MAX) {
        setLastError(Error::Corrupt);
        return nullptr;
    }
    ExifContent::prepareLibrary();
    try {
        // Plain new, because make_unique cannot reach the private constructor.
        std::unique_ptr<ExifReader> reader(new ExifReader);
        reader->content_->byteOrder = Exiv2::ExifParser::decode(reader->content_->data, tiff.data(),
                                                                static_cast<std::uint32_t>(tiff.size()));
        if (reader->content_->byteOrder == Exiv2::invalidByteOrder) {
            setLastError(Error::Corrupt);
            return nullptr;
        }
        setLastError(Error::None);
        return reader;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
    } catch (const std::exception&) {
        setLastError(Error::Corrupt);
    } catch (...) {
        setLastError(Error::Corrupt);
    }
    return nullptr;
}

std::optional<std::string> ExifReader::getString(std::uint16_t tag, unsigned ifdMask) const {
    try {
        // The outer loop sets the priority: with IFD0 and IFD1 both in the mask, a tag present in
        // both comes from IFD0 whatever the order exiv2 stores them in. A missing tag gives
        // nullopt and leaves the last error alone.
        for (unsigned ifd :
             {kExifIfd0, kExifIfdExif, kExifIfdGps, kExifIfdInterop, kExifIfd1, kExifIfdOther}) {
            if ((ifdMask & ifd) == 0)
                continue;
            for (const Exiv2::Exifdatum& d : content_->data)
                if (d.tag() == tag && ifdOfGroup(d.groupName()) == ifd) {
                    std::string text = d.value().toString();
                    // ASCII values may carry their terminating zero(s).
                    if (const auto nul = text.find('\0'); nul != std::string::npos)
                        text.resize(nul);
                    return text;
                }
        }
    } catch (const std::exception&) {
        setLastError(Error::Corrupt);
    }
    return std::nullopt;
}

std::vector<std::uint8_t> ExifReader::thumbnail() const {
    try {
        Exiv2::ExifThumbC thumb(content_->data);
        // A thumbnail stored as TIFF is treated like none.
        if (std::string_view(thumb.mimeType()) != "image/jpeg")
            return {};
        const Exiv2::DataBuf buf = thumb.copy();
        if (buf.pData_ == nullptr || buf.size_ <= 0)
            return {};
        // Copied out because the buffer frees its memory on return.
        return {buf.pData_, buf.pData_ + buf.size_};
    } catch (const std::exception&) {
        return {};
    }
}

bool ExifReader::bigEndian() const {
    return content_->byteOrder == Exiv2::bigEndian;
}

std::size_t ExifReader::tagCount() const {
    return content_->data.count();
}

} // namespace imaging
