/*
 * Copies a RIFF container into a new buffer chunk by chunk, sending EXIF and XMP payloads through
 * MetadataFilter and acting on each outcome. The loop notes which of the two kinds are left and
 * where the extended header landed; the header's flags and the RIFF size are set after it, as both
 * depend on what was kept. An input with nothing to remove is returned as it came.
 */
#include "imaging/metadata/WebpMetadataStripper.h"

#include "imaging/jpeg/JpegMarker.h"
#include "imaging/metadata/MetadataFilter.h"

#include <algorithm>
#include <string_view>

namespace imaging {

namespace {

using Outcome = FilteredBlock::Outcome;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kExifFlag = 0x08;
constexpr std::uint8_t kXmpFlag = 0x04;

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

void putLittleEndian32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads as many bytes at p as code has, without a bound of its own, so the caller must have
// checked that they exist.
bool fourcc(const std::uint8_t* p, std::string_view code) {
    return std::equal(code.begin(), code.end(), p, [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The size field holds the unpadded length while the data is padded to an even one: five bytes of
// data give a size of 5 and 4 + 4 + 5 + 1 = 14 bytes in out.
void appendChunk(Bytes& out, const std::uint8_t* code, std::span<const std::uint8_t> data) {
    out.insert(out.end(), code, code + 4);
    out.resize(out.size() + 4);
    putLittleEndian32(out.data() + out.size() - 4, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
}

} // namespace

StrippedFile WebpMetadataStripper::strip(std::span<const std::uint8_t> file, StripLevel level) {
    if (file.size() < 12 || !fourcc(file.data(), "RIFF") || !fourcc(file.data() + 8, "WEBP"))
        return StrippedFile::failed(Error::Corrupt);
    // The RIFF size bounds the chunks; bytes after it are no part of the file's picture.
    const std::size_t end = std::min<std::size_t>(file.size(), std::size_t{littleEndian32(file.data() + 4)} + 8);
    StrippedFile result;
    Bytes& out = result.bytes;
    out.reserve(file.size());
    out.insert(out.end(), file.begin(), file.begin() + 12);
    std::size_t vp8x = 0; // offset in `out` of the extended header's data, 0 when there is none
    bool exifLeft = false;
    bool xmpLeft = false;
    std::size_t pos = 12;
    while (pos < end) {
        if (end - pos < 8)
            return StrippedFile::failed(Error::Truncated);
        const std::uint8_t* code = file.data() + pos;
        const std::uint32_t size = littleEndian32(code + 4);
        const std::size_t padded = std::size_t{size} + (size % 2);
        // Written as a subtraction so that a huge size cannot overflow the sum; the check above
        // ensures that end - pos - 8 does not wrap below zero.
        if (std::size_t{size} > end - pos - 8)
            return StrippedFile::failed(Error::Truncated);
        const auto data = file.subspan(pos + 8, size);
        // A chunk of size 5 spans 8 + 6 = 14 bytes. The minimum accepts a last chunk whose pad
        // byte is absent, which is then copied without one.
        const std::size_t whole = std::min(8 + padded, end - pos);
        pos += whole;

        // Chunks other than EXIF and XMP keep this default outcome and rely on it being Unchanged
        // to be copied.
        FilteredBlock filtered;
        bool exif = false;
        bool xmp = false;
        bool prefixed = false;
        if (fourcc(code, "EXIF")) {
            exif = true;
            // Some writers keep the JPEG segment's "Exif\0\0" in front.
            prefixed = JpegMarker::startsWith(data, kExifPrefix);
            filtered = MetadataFilter::exif(data.subspan(prefixed ? kExifPrefix.size() : 0), level);
        } else if (fourcc(code, "XMP ")) {
            xmp = true;
            filtered = MetadataFilter::xmp(data, level);
        }
        switch (filtered.outcome) {
        case Outcome::Unchanged:
            // Noted before the insert, so out.size() is where the chunk will start and 8 more
            // skips its code and size. The RIFF header already fills 12 bytes, so a real offset is
            // never 0.
            if (fourcc(code, "VP8X") && size >= 1)
                vp8x = out.size() + 8;
            out.insert(out.end(), code, code + whole);
            exifLeft = exifLeft || exif;
            xmpLeft = xmpLeft || xmp;
            break;
        case Outcome::Removed:
            result.changed = true;
            break;
        case Outcome::Rewritten:
            // The filter saw the data without the prefix, so it is put back to keep the chunk in
            // the form its writer chose.
            if (prefixed)
                filtered.bytes.insert(filtered.bytes.begin(), kExifPrefix.begin(), kExifPrefix.end());
            appendChunk(out, code, filtered.bytes);
            exifLeft = exifLeft || exif;
            xmpLeft = xmpLeft || xmp;
            result.changed = true;
            break;
        case Outcome::Unreadable:
            return StrippedFile::failed(Error::Corrupt);
        }
    }
    if (!result.changed)
        return {Bytes(file.begin(), file.end()), false, Error::None};
    if (vp8x != 0) {
        std::uint8_t& flags = out[vp8x];
        // Both bits are cleared and then set again only for what is left: 0x2C with the EXIF gone
        // and the XMP kept becomes 0x20 | 0x04 = 0x24, the other bits untouched.
        flags = static_cast<std::uint8_t>((flags & ~(kExifFlag | kXmpFlag)) | (exifLeft ? kExifFlag : 0) |
                                          (xmpLeft ? kXmpFlag : 0));
    }
    // Has to precede the append below: the bytes after the RIFF body are carried over but must not
    // count in its size.
    putLittleEndian32(out.data() + 4, static_cast<std::uint32_t>(out.size() - 8));
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(end), file.end());
    return result;
}

} // namespace imaging
