/*
 * Decodes, encodes and rewrites JPEGs, with metadata kept in two marker queues, one for input and
 * one for output. To carry metadata over, IS40_ReadJPGMarkers fills the input queue,
 * IS40_CopyJPGInputMetadataToOutputMetadata copies it across, and replacements are made before the
 * write. A write takes the output queue as it stands at that moment, so the order of these calls
 * decides what the file contains.
 */
#include "imaging/IS40Jpeg.h"

#include "imaging/Error.h"
#include "imaging/jpeg/JpegEncoder.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarkerQueue.h"

#include <array>
#include <new>

namespace imaging {

Image IS40_ReadJPG(Source& src) {
    return JpegDecoder::decode(SourceInput(src));
}

Image IS40_ReadJPGScaled(Source& src, int scaleEighths) {
    return JpegDecoder::decode(SourceInput(src), scaleEighths);
}

Image IS40_ReadJPGForTarget(Source& src, int targetWidth, int targetHeight) {
    return JpegDecoder::decodeForTarget(SourceInput(src), targetWidth, targetHeight);
}

std::optional<JpegInfo> IS40_GetJPGDims(Source& src) {
    return JpegDecoder::probe(SourceInput(src));
}

std::uint64_t IS40_WriteJPG(Dest& dest, const Image& image, int quality) {
    return JpegEncoder::encode(dest, image, quality, JpegMarkerQueue::output().markers());
}

std::uint64_t IS40_WriteJPG(Dest& dest, RowSource& rows, int quality) {
    return JpegEncoder::encode(dest, rows, quality, JpegMarkerQueue::output().markers());
}

std::uint64_t IS40_WriteJPGProbe(Dest& dest, const Image& image, int quality) {
    return JpegEncoder::encode(dest, image, quality, JpegMarkerQueue::output().markers(),
                               JpegTables::Standard);
}

bool IS40_AddJPGOutputMarker(int marker, std::span<const std::uint8_t> payload) {
    // When the queue refuses the marker, the last error is not touched here, so any reason it
    // recorded survives.
    if (!JpegMarkerQueue::output().add(marker, payload))
        return false;
    setLastError(Error::None);
    return true;
}

void IS40_ClearJPGOutputMarkers() {
    JpegMarkerQueue::output().clear();
}

bool IS40_ReplaceJPGOutputMarker(int marker, std::span<const std::uint8_t> payload) {
    if (!JpegMarkerQueue::output().replace(marker, payload))
        return false;
    setLastError(Error::None);
    return true;
}

bool IS40_ReadJPGMarkers(Source& src) {
    JpegMarkerQueue& input = JpegMarkerQueue::input();
    // Emptied before parsing, so that after a failure the previous picture's metadata cannot be
    // copied to this one's output.
    input.clear();
    const auto header = JpegHeader::parse(src.remaining());
    if (!header)
        return false;
    try {
        // The list is built aside and handed over whole; if memory runs out halfway, the input
        // queue stays empty instead of holding part of the markers.
        std::vector<JpegMarker> markers;
        for (const JpegSegment& s : header->segments())
            if (JpegMarker::isMetadataCode(s.code))
                markers.push_back({s.code, {s.payload.begin(), s.payload.end()}});
        input.assign(std::move(markers));
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return false;
    }
    setLastError(Error::None);
    return true;
}

void IS40_CopyJPGInputMetadataToOutputMetadata() {
    try {
        JpegMarkerQueue::output().assign(JpegMarkerQueue::input().markers());
        setLastError(Error::None);
    } catch (const std::bad_alloc&) {
        // Without this, a failed copy could leave older markers queued for the next write.
        JpegMarkerQueue::output().clear();
        setLastError(Error::OutOfMemory);
    }
}

std::uint64_t IS40_CopyJPGWithNewMarkers(Source& src, Dest& dest) {
    const std::span<const std::uint8_t> data = src.remaining();
    const auto header = JpegHeader::parse(data);
    if (!header) {
        // Passes the parser's error to the destination, which has seen no failed write of its own.
        dest.fail(lastError());
        return 0;
    }
    // The destination may already hold data, so the result is the growth since this point.
    const std::uint64_t before = dest.size();
    static constexpr std::array<std::uint8_t, 2> kSoi{0xFF, 0xD8};
    bool ok = dest.write(kSoi);
    for (const JpegMarker& m : JpegMarkerQueue::output().markers()) {
        // A JPEG segment length counts its own two bytes but not the FF and code before it. A
        // 300-byte payload gives 302, written high byte first as 01 2E; the largest payload,
        // 65533, gives 65535.
        const std::size_t length = m.payload.size() + 2;
        const std::array<std::uint8_t, 4> head{0xFF, static_cast<std::uint8_t>(m.code),
                                               static_cast<std::uint8_t>(length >> 8),
                                               static_cast<std::uint8_t>(length & 0xFF)};
        ok = ok && dest.write(head) && dest.write(m.payload);
    }
    // The remaining header segments follow the new markers in their old order, copied as raw bytes
    // from the source. After a first failed write, `ok` stops all later ones.
    for (const JpegSegment& s : header->segments())
        if (!JpegMarker::isMetadataCode(s.code))
            ok = ok && dest.write(data.subspan(s.offset, s.size));
    // Everything from the scan to the end of the data is copied without decoding, so the picture
    // loses no quality.
    ok = ok && dest.write(data.subspan(header->scanOffset()));
    if (!ok)
        return 0; // the Dest recorded why
    setLastError(Error::None);
    return dest.size() - before;
}

bool IS40_JPGTransform(Source& src, Dest& dest, int transform) {
    return JpegTransform::apply(src.remaining(), dest, transform);
}

} // namespace imaging
