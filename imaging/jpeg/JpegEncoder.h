#pragma once
// JPEG encoding of 24-bit RGB pictures through libjpeg-turbo.
//
// Choices: the accurate integer DCT; optimised Huffman tables (files 5 to
// 10 % smaller at no visible cost) up to kOptimisedPixels, standard ones
// above, where the whole-picture buffer of coefficients that optimising
// needs (2 bytes a sample, twice the picture at 4:4:4) and its second pass
// cost more than the bytes saved; chroma subsampled 2x2 (4:2:0) below quality 90
// and kept at full resolution (4:4:4) from 90 on, where users ask for the
// best and fine coloured detail shows. A JFIF header is written only when
// the given markers hold neither EXIF nor JFIF, so EXIF files start with
// their APP1 right after SOI; no resolution (DPI) is added either way.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"
#include "imaging/jpeg/JpegMarker.h"
#include "imaging/pixels/RowSource.h"

#include <cstdint>
#include <span>

namespace imaging {

/// How the Huffman tables of an encoding are made.
enum class JpegTables {
    Auto,     ///< optimised up to JpegEncoder::kOptimisedPixels, standard above
    Standard, ///< the standard tables: one pass, no picture-sized buffer; for size probes,
              ///< whose result is never smaller than the Auto encoding's
};

class JpegEncoder {
public:
    /// From this quality on, chroma keeps full resolution.
    static constexpr int kFullChromaQuality = 90;
    /// The largest picture whose Huffman tables are optimised: 4 megapixels
    /// (a resized picture, sent around, gains most from the smaller file;
    /// re-encoding a camera picture would cost half again the CPU time).
    static constexpr std::uint64_t kOptimisedPixels = 4'000'000;

    /// Encodes `image` (24-bit) into `dest` at `quality`, clamped to 0..100,
    /// with `markers` after SOI in the given order. Returns the bytes written;
    /// 0 with the last error set (and `dest` marked failed) on failure.
    static std::uint64_t encode(Dest& dest, const Image& image, int quality,
                                std::span<const JpegMarker> markers = {},
                                JpegTables tables = JpegTables::Auto);
    /// The same for a picture whose rows `image` hands out as they are
    /// encoded, in the colour profile it names; the bytes are those of
    /// encoding the picture those rows make.
    static std::uint64_t encode(Dest& dest, RowSource& image, int quality,
                                std::span<const JpegMarker> markers = {},
                                JpegTables tables = JpegTables::Auto);
};

} // namespace imaging
