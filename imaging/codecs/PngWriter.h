#pragma once
// Encodes a 24-bit picture as an 8-bit RGB, non-interlaced PNG. libpng
// writes the signature, the header and the colour profile; the pixel data is
// filtered and compressed here, with libdeflate, which at equal size takes a
// fraction of zlib's time.
//
// Choices, measured on photographs (bench/compare_tools.sh): every row uses
// the "Up" filter, which compressed smooth photographs better than the usual
// per-row choice by least sum and costs nothing to pick; libdeflate level 4
// then gives files within 5 % of zlib level 6 with that per-row choice, in
// less time than zlib level 1.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>
#include <span>

namespace imaging {

class PngWriter {
public:
    static constexpr int kDefaultLevel = 4;

    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// WriteFailed, OutOfMemory). `level` is libdeflate's, 0 (stored) to 9.
    /// Leaves `dest` open. `metadata`, when given, goes into text chunks
    /// before the picture data, and `exif` (a TIFF structure), when not
    /// empty, into an eXIf chunk.
    static std::uint64_t write(Dest& dest, const Image& image, int level = kDefaultLevel,
                               const MetadataBlocks* metadata = nullptr,
                               std::span<const std::uint8_t> exif = {});
};

} // namespace imaging
