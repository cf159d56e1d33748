/*
 * Builds a cleaned copy of a JPEG from the segments of its parsed header. strip() passes EXIF, XMP
 * and Photoshop payloads to MetadataFilter without their prefix, then copies, drops or rebuilds
 * each segment by the outcome, and at the end appends the bytes from the scan offset on as they
 * are. A failure on the way discards the half-built output.
 */
#include "imaging/metadata/JpegMetadataStripper.h"

#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarker.h"
#include "imaging/metadata/MetadataFilter.h"

#include <string_view>

namespace imaging {

namespace {

using Outcome = FilteredBlock::Outcome;
using Bytes = std::vector<std::uint8_t>;

// The length of 35 includes the closing zero, which a view made from the bare literal would leave
// out.
constexpr std::string_view kExtendedXmpPrefix{"http://ns.adobe.com/xmp/extension/\0", 35};

void appendSegment(Bytes& out, int code, std::string_view prefix, std::span<const std::uint8_t> body) {
    // The stored length counts its own two bytes but not the marker: a 6-byte prefix and a
    // 100-byte body give 108, written as 00 6C. The field has 16 bits, so callers must check the
    // size first, as strip() does.
    const std::size_t length = 2 + prefix.size() + body.size();
    out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), prefix.begin(), prefix.end());
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

StrippedFile JpegMetadataStripper::strip(std::span<const std::uint8_t> file, StripLevel level) {
    const auto header = JpegHeader::parse(file);
    if (!header)
        return StrippedFile::failed(lastError() == Error::OutOfMemory ? Error::OutOfMemory : Error::Corrupt);
    StrippedFile result;
    Bytes& out = result.bytes;
    out.reserve(file.size());
    out.insert(out.end(), {0xFF, 0xD8});
    for (const JpegSegment& s : header->segments()) {
        const auto copy = [&] { out.insert(out.end(), file.begin() + s.offset, file.begin() + s.offset + s.size); };
        std::string_view prefix;
        // A segment that matches no branch below reaches the switch with the default outcome of
        // FilteredBlock.
        FilteredBlock filtered;
        if (s.code == kJpegApp1 && JpegMarker::startsWith(s.payload, kExifPrefix)) {
            prefix = kExifPrefix;
            filtered = MetadataFilter::exif(s.payload.subspan(prefix.size()), level);
        } else if (s.code == kJpegApp1 && JpegMarker::startsWith(s.payload, kXmpPrefix)) {
            prefix = kXmpPrefix;
            filtered = MetadataFilter::xmp(s.payload.subspan(prefix.size()), level);
        } else if (s.code == kJpegApp1 && JpegMarker::startsWith(s.payload, kExtendedXmpPrefix)) {
            // The parts of a packet too large for one segment; with
            // everything removed, their main packet is gone too.
            filtered.outcome = level == StripLevel::All ? Outcome::Removed : Outcome::Unchanged;
        } else if (s.code == kJpegApp13 && JpegMarker::startsWith(s.payload, kPhotoshopPrefix)) {
            prefix = kPhotoshopPrefix;
            filtered = MetadataFilter::photoshopResources(s.payload.subspan(prefix.size()), level);
        } else if (s.code == kJpegComment) {
            filtered.outcome = level == StripLevel::All ? Outcome::Removed : Outcome::Unchanged;
        }
        switch (filtered.outcome) {
        case Outcome::Unchanged:
            copy();
            break;
        case Outcome::Removed:
            result.changed = true;
            break;
        case Outcome::Rewritten:
            // The prefix takes its share of the segment's payload, so it is counted along with the
            // filtered block.
            if (prefix.size() + filtered.bytes.size() > kJpegMaxPayload)
                return StrippedFile::failed(Error::TooLarge);
            appendSegment(out, s.code, prefix, filtered.bytes);
            result.changed = true;
            break;
        case Outcome::Unreadable:
            return StrippedFile::failed(Error::Corrupt);
        }
    }
    // Returns the input itself and not the rebuilt bytes, so a file with nothing to remove stays
    // identical.
    if (!result.changed)
        return {Bytes(file.begin(), file.end()), false, Error::None};
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(header->scanOffset()), file.end());
    return result;
}

} // namespace imaging
