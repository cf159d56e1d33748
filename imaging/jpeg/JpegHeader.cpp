/*
 * Walks the marker segments of a JPEG from SOI to the first SOS and records where each lies, with
 * views into the caller's bytes instead of copies. parse either returns the complete list or goes
 * through failed, which sets the last error and gives nullopt; exifSegment then searches that
 * list. The bytes must outlive the header, as its payload spans point into them.
 */
#include "imaging/jpeg/JpegHeader.h"

#include "imaging/Error.h"
#include "imaging/jpeg/JpegMarker.h"

#include <new>

namespace imaging {

namespace {

constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;

// C4 (DHT), C8 (reserved) and CC (DAC) lie within the SOF range but start no frame.
bool isFrame(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}
// TEM, RSTn and SOI have no length field; reading one would take unrelated bytes for a length.
bool isStandalone(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7) || code == kSoi;
}

std::optional<JpegHeader> failed(Error error) {
    setLastError(error);
    return std::nullopt;
}

} // namespace

std::optional<JpegHeader> JpegHeader::parse(std::span<const std::uint8_t> data) {
    if (data.size() < 2)
        return failed(Error::Truncated);
    if (data[0] != 0xFF || data[1] != kSoi)
        return failed(Error::Corrupt);
    JpegHeader header;
    bool frame = false;
    std::size_t pos = 2;
    try {
        for (;;) {
            // Like libjpeg, step over stray bytes between segments.
            while (pos < data.size() && data[pos] != 0xFF)
                ++pos;
            while (pos < data.size() && data[pos] == 0xFF)
                ++pos; // fill bytes
            if (pos >= data.size())
                return failed(Error::Truncated);
            const int code = data[pos];
            // The last FF before the code, so fill bytes stay outside the segment.
            const std::size_t start = pos - 1;
            ++pos;
            if (code == 0 || isStandalone(code))
                continue;
            if (code == kEoi)
                return failed(Error::Corrupt); // a header without a picture
            if (data.size() - pos < 2)
                return failed(Error::Truncated);
            const std::size_t length = (std::size_t{data[pos]} << 8) | data[pos + 1];
            // The length counts its own two bytes; a smaller value would make length - 2 wrap
            // below.
            if (length < 2)
                return failed(Error::Corrupt);
            if (code == kSos) {
                if (!frame)
                    return failed(Error::Corrupt);
                header.scanOffset_ = start;
                return header;
            }
            if (data.size() - pos < length)
                return failed(Error::Truncated);
            if (isFrame(code))
                frame = true;
            // A length of 16 gives a size of 18 (FF and code added) and a payload of 14.
            header.segments_.push_back(
                {code, start, pos + length - start, data.subspan(pos + 2, length - 2)});
            pos += length;
        }
    } catch (const std::bad_alloc&) {
        return failed(Error::OutOfMemory);
    }
}

// The result points into segments_, so it must not be used after this header is gone.
const JpegSegment* JpegHeader::exifSegment() const {
    for (const JpegSegment& s : segments_)
        if (s.code == kJpegApp1 && JpegMarker::startsWith(s.payload, kExifPrefix))
            return &s;
    return nullptr;
}

} // namespace imaging
