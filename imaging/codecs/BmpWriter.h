#pragma once
// Encodes a 24-bit picture as a Windows bitmap: version 1 info header,
// uncompressed BGR rows bottom-up, each padded to four bytes.

#include "imaging/io/Dest.h"
#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

class BmpWriter {
public:
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter
    /// for a picture that is not 24-bit or has impossible sizes,
    /// WriteFailed, OutOfMemory). Leaves `dest` open.
    static std::uint64_t write(Dest& dest, const Image& image);
};

} // namespace imaging
