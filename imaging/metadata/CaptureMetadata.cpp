/*
 * Pulls three capture texts out of a picture by locating its metadata blocks. read() probes the
 * format and picks a path: JPEG, PNG and WebP go through a walker that fills one Blocks value,
 * whose EXIF part then passes through ExifReader and whose XMP part is searched as text. TIFF,
 * HEIC and AVIF get a reader directly and leave the XMP date empty. The walkers report no errors:
 * a short read or a malformed header ends the walk, and what was gathered until then is still
 * used. The first non-empty block of a kind wins.
 */
#include "imaging/metadata/CaptureMetadata.h"

#include "imaging/FormatCode.h"
#include "imaging/IS40Exif.h"
#include "imaging/exif/ExifReader.h"
#include "imaging/io/FileProbe.h"
#include "imaging/jpeg/JpegMarker.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace imaging {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kModelTag = 0x0110;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;
// The blocks read here are small; larger ones are not metadata worth the memory.
constexpr std::size_t kMaxBlock = 1u << 20;
// Caps the passes of each walker loop, so a file made of endless tiny segments costs a bounded
// number of header reads. A JPEG fill byte uses up a pass too.
constexpr std::size_t kMaxSegments = 4096;
// A TIFF is itself the structure EXIF is stored in; one this large is read no further.
constexpr std::uint64_t kMaxTiffBytes = 64u << 20;

// Gives nothing when the size is over kMaxBlock or the read falls short, so a size taken from a
// damaged header cannot cause a huge allocation. A size of zero gives an empty block, not a
// failure.
std::optional<Bytes> readBlock(const Source& src, std::uint64_t offset, std::size_t size) {
    if (size > kMaxBlock)
        return std::nullopt;
    Bytes b(size);
    if (size > 0 && src.readAt(offset, b.data(), size) != static_cast<long long>(size))
        return std::nullopt;
    return b;
}

// PNG stores its lengths this way: 00 00 01 02 gives 258. Bytes are widened before the shift
// because a byte of 0x80 or more moved up by 24 bits would not fit a signed int.
std::uint32_t big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// The byte order of RIFF, and so of WebP sizes: 02 01 00 00 gives 258.
std::uint32_t little32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// The metadata blocks of a file as stored: an EXIF TIFF structure and an
// XMP packet, either empty when absent.
struct Blocks {
    Bytes exif;
    std::string xmp;
};

// The header segments of a JPEG, walked without reading the picture.
void jpegBlocks(const Source& src, Blocks& out) {
    // Skips the two-byte start marker; from here on pos stands where the 0xFF of the next marker
    // is expected.
    std::uint64_t pos = 2;
    for (std::size_t n = 0; n < kMaxSegments; ++n) {
        std::uint8_t head[4];
        if (src.readAt(pos, head, 4) != 4 || head[0] != 0xFF)
            return;
        const int code = head[1];
        // In FF FF E1 the first FF is padding. Moving on by one byte makes the second FF the
        // marker's start, and the four header bytes are read afresh from there.
        if (code == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (code == 0xDA || code == 0xD9)
            return; // the picture data begins
        // The length counts its own two bytes but not the marker. A length of 16 means 14 payload
        // bytes at pos + 4 and the next marker at pos + 18; a value below 2 would make length - 2
        // wrap around.
        const std::size_t length = (std::size_t{head[2]} << 8) | head[3];
        if (length < 2)
            return;
        // Once both blocks are found, further APP1 segments are stepped over without reading their
        // payload.
        if (code == kJpegApp1 && (out.exif.empty() || out.xmp.empty())) {
            if (const auto payload = readBlock(src, pos + 4, length - 2)) {
                if (out.exif.empty() && JpegMarker::startsWith(*payload, kExifPrefix))
                    out.exif.assign(payload->begin() + static_cast<std::ptrdiff_t>(kExifPrefix.size()), payload->end());
                else if (out.xmp.empty() && JpegMarker::startsWith(*payload, kXmpPrefix))
                    out.xmp.assign(payload->begin() + static_cast<std::ptrdiff_t>(kXmpPrefix.size()), payload->end());
            }
        }
        pos += 2 + length;
    }
}

// Gives the text only when the zlib stream reaches its end. A damaged, cut-off or overlong stream
// yields an empty string, the same as a packet that is absent.
std::string inflated(const std::uint8_t* data, std::size_t size) {
    // The zeroed allocator fields make zlib use its own default memory functions.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::string out;
    char buffer[16384];
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    // The size is tested before each pass, so the output may exceed kMaxBlock by up to one buffer
    // of 16384 bytes. A stream still unfinished at that point leaves status at Z_OK and is dropped
    // by the return below.
    while (status == Z_OK && out.size() <= kMaxBlock) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

// The chunks of a PNG up to its picture data: eXIf, and the XMP packet in
// the iTXt chunk "XML:com.adobe.xmp".
void pngBlocks(const Source& src, Blocks& out) {
    // Skips the eight-byte PNG signature.
    std::uint64_t pos = 8;
    for (std::size_t n = 0; n < kMaxSegments; ++n) {
        std::uint8_t head[8];
        if (src.readAt(pos, head, 8) != 8)
            return;
        const std::uint32_t length = big32(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        // IDAT chunks are stepped over by their length and the walk ends only here, so metadata
        // stored behind the picture data is found as well.
        if (type == "IEND")
            return;
        if (type == "eXIf" && out.exif.empty()) {
            if (auto data = readBlock(src, pos + 8, length))
                out.exif = std::move(*data);
        } else if (type == "iTXt" && out.xmp.empty()) {
            // The explicit length makes the keyword's closing zero part of the match, so a longer
            // keyword with the same start does not pass.
            constexpr std::string_view kKeyword{"XML:com.adobe.xmp\0", 18};
            const auto data = readBlock(src, pos + 8, length);
            if (data && data->size() > kKeyword.size() + 2 && JpegMarker::startsWith(*data, kKeyword)) {
                // A compression flag and a method byte follow the keyword's zero; the size test
                // above guarantees both are there. The method byte is skipped unread.
                const bool compressed = (*data)[kKeyword.size()] != 0;
                // Language tag and translated keyword, each ending with a zero.
                std::size_t at = kKeyword.size() + 2;
                // A missing zero sets `at` to size + 1, which ends this loop and fails the test
                // after it. A zero in the very last place leaves `at` equal to size, which means
                // an empty text and is accepted.
                for (int fields = 0; fields < 2 && at <= data->size(); ++fields) {
                    const auto zero =
                        std::find(data->begin() + static_cast<std::ptrdiff_t>(at), data->end(), std::uint8_t{0});
                    at = zero == data->end() ? data->size() + 1 : static_cast<std::size_t>(zero - data->begin()) + 1;
                }
                if (at <= data->size())
                    out.xmp = compressed ? inflated(data->data() + at, data->size() - at)
                                         : std::string(data->begin() + static_cast<std::ptrdiff_t>(at), data->end());
            }
        }
        // Length, type and checksum take 12 bytes besides the data: a chunk at 8 with length 13
        // puts the next one at 33. The sum is made in 64 bits because length may be close to 4
        // GiB.
        pos += 12 + std::uint64_t{length};
    }
}

// The chunks of a WebP: EXIF (with or without "Exif\0\0") and "XMP ".
void webpBlocks(const Source& src, Blocks& out) {
    // Skips the RIFF tag, the file size and the WEBP tag, four bytes each.
    std::uint64_t pos = 12;
    for (std::size_t n = 0; n < kMaxSegments; ++n) {
        std::uint8_t head[8];
        if (src.readAt(pos, head, 8) != 8)
            return;
        const std::uint32_t size = little32(head + 4);
        const std::string_view code(reinterpret_cast<const char*>(head), 4);
        if (code == "EXIF" && out.exif.empty()) {
            if (auto data = readBlock(src, pos + 8, size)) {
                const std::size_t skip = JpegMarker::startsWith(*data, kExifPrefix) ? kExifPrefix.size() : 0;
                out.exif.assign(data->begin() + static_cast<std::ptrdiff_t>(skip), data->end());
            }
        } else if (code == "XMP " && out.xmp.empty()) {
            if (auto data = readBlock(src, pos + 8, size))
                out.xmp.assign(data->begin(), data->end());
        }
        // A chunk of odd size is followed by a pad byte that its size does not count: size 5 moves
        // pos by 8 + 5 + 1 = 14.
        pos += 8 + std::uint64_t{size} + (size % 2);
    }
}

// The value of photoshop:DateCreated in an XMP packet, as an attribute or
// as an element; empty when it is not there.
std::string findDateCreated(std::string_view packet) {
    constexpr std::string_view kName = "photoshop:DateCreated";
    // Tries each occurrence of the name until one is followed by a value. The name in a closing
    // tag is passed over, because the character before it is '/' and not '<'.
    for (std::size_t at = packet.find(kName); at != std::string_view::npos; at = packet.find(kName, at + 1)) {
        std::size_t pos = at + kName.size();
        while (pos < packet.size() && (packet[pos] == ' ' || packet[pos] == '\t' || packet[pos] == '\n' ||
                                       packet[pos] == '\r'))
            ++pos;
        if (pos >= packet.size())
            break;
        if (packet[pos] == '=') {
            ++pos;
            while (pos < packet.size() && packet[pos] == ' ')
                ++pos;
            // No quote after the equals sign means this is not an attribute value, so the search
            // goes on with the next occurrence.
            if (pos >= packet.size() || (packet[pos] != '"' && packet[pos] != '\''))
                continue;
            const std::size_t end = packet.find(packet[pos], pos + 1);
            if (end != std::string_view::npos)
                return std::string(packet.substr(pos + 1, end - pos - 1));
        } else if (packet[pos] == '>' && at > 0 && packet[at - 1] == '<') {
            // Only a start tag without attributes gets here. The text runs to the next '<' and
            // keeps any blanks around it.
            const std::size_t end = packet.find('<', pos + 1);
            if (end != std::string_view::npos)
                return std::string(packet.substr(pos + 1, end - pos - 1));
        }
    }
    return {};
}

// A tag that is missing becomes an empty text, so a block without a date still counts as read. The
// date is looked up in the Exif directory and the model in IFD0.
void fromExif(const ExifReader& reader, CaptureMetadata& m) {
    m.dateTimeOriginal = reader.getString(kDateTimeOriginalTag, kExifIfdExif).value_or("");
    m.model = reader.getString(kModelTag, kExifIfd0).value_or("");
}

} // namespace

// Nothing is returned only for a file that cannot be opened or whose format has no case below.
// EXIF data that does not parse is not a failure here; it just leaves the texts empty.
std::optional<CaptureMetadata> CaptureMetadata::read(const std::string& path) {
    FileProbe probe = FileProbe::open(path);
    if (probe.error != platform::FileError::None)
        return std::nullopt;
    const int format = probe.format;
    const auto src = Source::fromDescriptor(std::move(probe.fd), probe.size);
    if (!src)
        return std::nullopt;
    CaptureMetadata m;
    Blocks blocks;
    switch (format) {
    case kFormatJpeg:
        jpegBlocks(*src, blocks);
        break;
    case kFormatPng:
        pngBlocks(*src, blocks);
        break;
    case kFormatWebp:
        webpBlocks(*src, blocks);
        break;
    case kFormatTiff:
        // The file is the structure; its EXIF directory may lie anywhere.
        if (src->size() <= kMaxTiffBytes)
            if (const auto reader = ExifReader::fromTiff(src->bytes()))
                fromExif(*reader, m);
        // A TIFF over the size limit, or one whose structure is not readable, also ends here with
        // empty texts.
        return m;
    case kFormatHeic:
    case kFormatAvif:
        if (const auto reader = IS40_EXIFCreateReader(*src))
            fromExif(*reader, m);
        return m;
    default:
        return std::nullopt;
    }
    // Each block is read through the same checked path as the product's
    // EXIF copies; the XMP packet is only searched, never parsed.
    if (!blocks.exif.empty())
        if (const auto reader = ExifReader::fromTiff(blocks.exif))
            fromExif(*reader, m);
    m.xmpDateCreated = findDateCreated(blocks.xmp);
    return m;
}

} // namespace imaging
