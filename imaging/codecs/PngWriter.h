#pragma once
// Encodes a 24-bit picture as an 8-bit RGB, non-interlaced PNG through
// libpng with its adaptive row filters.

#include "imaging/io/Dest.h"
#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

class PngWriter {
public:
    /// zlib level 6: within a few percent of level 9's size at a fraction
    /// of its time (bench_codecs measures both).
    static constexpr int kDefaultLevel = 6;

    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// WriteFailed, OutOfMemory). `level` is zlib's 0 to 9. Leaves `dest`
    /// open.
    static std::uint64_t write(Dest& dest, const Image& image, int level = kDefaultLevel);
};

} // namespace imaging
