#pragma once
// Encodes a 24-bit picture as AVIF through libheif's AV1 encoder, with the
// colour profile the picture carries.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"

#include <cstdint>

namespace imaging {

class AvifWriter {
public:
    /// True when libheif has an AV1 encoder here.
    static bool available();
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// Unsupported without an encoder, WriteFailed, OutOfMemory). `quality`
    /// is clamped to 0..100. Leaves `dest` open.
    static std::uint64_t write(Dest& dest, const Image& image, int quality);
};

} // namespace imaging
