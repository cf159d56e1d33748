#pragma once
// Encodes a 24-bit picture as a version 5 PCX: three 8-bit planes (red,
// green, blue) per line, each plane line run-length encoded on its own.

#include "imaging/io/Dest.h"
#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

class PcxWriter {
public:
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// also for a width beyond 65534 that the header cannot hold,
    /// WriteFailed, OutOfMemory). Leaves `dest` open.
    static std::uint64_t write(Dest& dest, const Image& image);
};

} // namespace imaging
