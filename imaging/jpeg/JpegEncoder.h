#pragma once
// JPEG encoding of 24-bit RGB pictures through libjpeg-turbo.
//
// Choices: the accurate integer DCT and optimised Huffman tables (smaller
// files at no visible cost); chroma subsampled 2x2 (4:2:0) below quality 90
// and kept at full resolution (4:4:4) from 90 on, where users ask for the
// best and fine coloured detail shows. A JFIF header is written only when
// the given markers hold neither EXIF nor JFIF, so EXIF files start with
// their APP1 right after SOI; no resolution (DPI) is added either way.

#include "imaging/io/Dest.h"
#include "imaging/Image.h"
#include "imaging/jpeg/JpegMarker.h"

#include <cstdint>
#include <span>

namespace imaging {

class JpegEncoder {
public:
    /// From this quality on, chroma keeps full resolution.
    static constexpr int kFullChromaQuality = 90;

    /// Encodes `image` (24-bit) into `dest` at `quality`, clamped to 0..100,
    /// with `markers` after SOI in the given order. Returns the bytes written;
    /// 0 with the last error set (and `dest` marked failed) on failure.
    static std::uint64_t encode(Dest& dest, const Image& image, int quality,
                                std::span<const JpegMarker> markers = {});
};

} // namespace imaging
