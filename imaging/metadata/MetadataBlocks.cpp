/*
 * Collects the XMP packet and IPTC datasets of a source picture and works out which of them a
 * result file can carry. One path starts from JPEG header segments, the other picks a reader by
 * format code; both end in keepSound, so the blocks they return have passed its size and validity
 * checks. forResult then copies from those blocks without altering them, which lets one source
 * serve several results.
 */
#include "imaging/metadata/MetadataBlocks.h"

#include "imaging/FormatCode.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/PngTextChunks.h"
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/WebpReader.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/jpeg/JpegMarker.h"
#include "imaging/metadata/IptcBlock.h"
#include "imaging/metadata/XmpPacket.h"

#include <new>

namespace imaging {

namespace {

// No picture needs more; anything larger is dropped rather than carried.
constexpr std::size_t kMaxBlock = 8u << 20;

} // namespace

// The first XMP segment with a non-empty packet wins and later ones are skipped. Photoshop parts
// are instead joined in file order and parsed once after the loop, because a resource cut by a
// segment border makes no sense on its own.
MetadataBlocks MetadataBlocks::fromJpeg(const JpegHeader& header) {
    MetadataBlocks blocks;
    std::vector<std::uint8_t> resources;
    for (const JpegSegment& s : header.segments()) {
        if (s.code == kJpegApp1 && blocks.xmp.empty() && JpegMarker::startsWith(s.payload, kXmpPrefix)) {
            const auto packet = s.payload.subspan(kXmpPrefix.size());
            blocks.xmp.assign(packet.begin(), packet.end());
        } else if (s.code == kJpegApp13 && JpegMarker::startsWith(s.payload, kPhotoshopPrefix)) {
            // Resources too large for one segment continue in the next.
            const auto part = s.payload.subspan(kPhotoshopPrefix.size());
            resources.insert(resources.end(), part.begin(), part.end());
        }
    }
    if (!resources.empty())
        blocks.iptc = IptcBlock::fromPhotoshop(resources);
    blocks.keepSound();
    return blocks;
}

MetadataBlocks MetadataBlocks::fromFile(const ByteInput& input, int format) {
    MetadataBlocks blocks;
    try {
        switch (format) {
        case kFormatPng:
            blocks = PngTextChunks::read(input);
            break;
        case kFormatTiff:
            blocks = TiffReader::metadata(input);
            break;
        case kFormatWebp: {
            const auto packet = WebpReader::chunk(input, "XMP ");
            blocks.xmp.assign(packet.begin(), packet.end());
            break;
        }
        case kFormatHeic:
        case kFormatAvif:
            blocks.xmp = HeifReader::xmp(input);
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory gives empty blocks, as if the file held no metadata; other
        // exceptions pass to the caller.
        return {};
    }
    blocks.keepSound();
    return blocks;
}

void MetadataBlocks::keepSound() {
    // Some writers end the packet with NULs.
    while (!xmp.empty() && xmp.back() == '\0')
        xmp.pop_back();
    // The NULs go first, so both the size limit and the validity check see the trimmed packet.
    // Exactly 8,388,608 bytes still pass. XMP and IPTC are judged apart: losing one leaves the
    // other.
    if (xmp.size() > kMaxBlock || (!xmp.empty() && !XmpPacket::valid(xmp)))
        xmp.clear();
    if (iptc.size() > kMaxBlock || (!iptc.empty() && !IptcBlock::valid(iptc)))
        iptc.clear();
}

MetadataBlocks MetadataBlocks::forResult(int format, int orientation) const {
    MetadataBlocks out;
    switch (format) {
    case kFormatJpeg:
    case kFormatPng:
    case kFormatTiff:
        out.xmp = xmp;
        out.iptc = iptc;
        break;
    case kFormatWebp:
    case kFormatAvif:
        // No place for IPTC: the XMP takes over the fields it lacks.
        out.xmp = XmpPacket::withIptc(xmp, iptc);
        break;
    default:
        return out; // BMP, PCX and TGA hold neither
    }
    // Done after the merge, so a packet that took over IPTC fields gets the orientation too. An
    // empty packet stays empty.
    if (!out.xmp.empty())
        out.xmp = XmpPacket::withOrientation(out.xmp, orientation);
    return out;
}

} // namespace imaging
