// libFuzzer target: the XMP and IPTC of a file of any format (and a PNG's
// EXIF block) found and prepared for every result format (the XMP
// orientation changed, IPTC taken into the XMP, the Photoshop resource block
// made and read), as the batch does for each picture; all must return
// cleanly, whatever the input.
#include "StreamedInput.h"
#include "imaging/FormatCode.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/PngTextChunks.h"
#include "imaging/jpeg/JpegHeader.h"
#include "imaging/metadata/IptcBlock.h"
#include "imaging/metadata/MetadataBlocks.h"
#include "imaging/metadata/XmpPacket.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int format = imaging::FormatDetection::guess(bytes);
    imaging::MetadataBlocks blocks;
    if (format == imaging::kFormatJpeg) {
        if (const auto header = imaging::JpegHeader::parse(bytes))
            blocks = imaging::MetadataBlocks::fromJpeg(*header);
    } else if (format != imaging::kFormatUnknown) {
        blocks = imaging::MetadataBlocks::fromFile(StreamedInput(bytes), format);
        if (format == imaging::kFormatPng)
            (void)imaging::PngTextChunks::exif(StreamedInput(bytes));
    } else {
        // Raw blocks as the containers hand them over.
        blocks.xmp.assign(bytes.begin(), bytes.end());
        blocks.iptc = imaging::IptcBlock::fromPhotoshop(bytes);
        blocks.keepSound();
    }
    for (const int to : {imaging::kFormatJpeg, imaging::kFormatPng, imaging::kFormatWebp, imaging::kFormatBmp})
        (void)blocks.forResult(to, 1 + static_cast<int>(size % 8));
    if (!blocks.iptc.empty())
        (void)imaging::IptcBlock::fromPhotoshop(imaging::IptcBlock::toPhotoshop(blocks.iptc));
    if (!blocks.xmp.empty())
        (void)imaging::XmpPacket::compact(blocks.xmp);
    return 0;
}
