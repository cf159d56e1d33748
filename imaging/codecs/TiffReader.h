#pragma once
// Decodes the first page of a TIFF through libtiff, from memory or from a
// file read as decoding goes:
// strips and tiles, contiguous or separate planes; none, LZW, Deflate,
// PackBits, JPEG and CCITT compression; 1 to 16-bit gray and palette, RGB,
// RGBA, CMYK and CIE Lab. Other variants libtiff understands (YCbCr without
// JPEG, odd bit depths) go through libtiff's RGBA interface.

#include "imaging/Image.h"
#include "imaging/codecs/TiffInfo.h"
#include "imaging/io/ByteInput.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

class TiffReader {
public:
    /// Size, stored depth and description of the first page, or nothing
    /// with the last error set.
    static std::optional<TiffDims> dims(std::span<const std::uint8_t> bytes);
    static std::optional<TiffDims> dims(const ByteInput& input);
    /// The XMP packet (tag 700) and IPTC datasets (tag 33723) of the first
    /// page; empty blocks when it has none or cannot be read.
    static MetadataBlocks metadata(const ByteInput& input);

    /// The first page as 24-bit RGB (`bitsPerPixel` 24), or a bilevel page
    /// at 1 bit (`bitsPerPixel` 1: the stored bits, most significant first,
    /// whatever the fill order; BadParameter for any other page). `palette`,
    /// when given, receives the colours of pixel values 0 and 1 of a
    /// bilevel page (empty for others). Nothing, with the last error set,
    /// on failure: Corrupt, Truncated (data cut short; no partial picture
    /// is returned), Unsupported, TooLarge, OverBudget (the picture and the
    /// decoder's buffers do not fit the thread's MemoryBudget). Alpha is laid over white;
    /// 16-bit samples are rounded to 8 bits; CMYK is converted without a
    /// colour profile; the Orientation tag is kept as information only.
    static std::optional<Image> read(std::span<const std::uint8_t> bytes, int bitsPerPixel = 24,
                                     Palette* palette = nullptr);
    static std::optional<Image> read(const ByteInput& input, int bitsPerPixel = 24,
                                     Palette* palette = nullptr);
};

} // namespace imaging
