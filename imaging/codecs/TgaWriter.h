#pragma once
// Encodes a 24-bit picture as an uncompressed true-colour TGA (type 2),
// rows stored top first with the top-left origin bit set: readers that
// honour the origin and readers that simply take rows in stored order (some
// keep the origin as mere metadata) both show it upright. The version 2
// footer follows so the file is recognised by content.

#include "imaging/io/Dest.h"
#include "imaging/Image.h"

#include <cstdint>

namespace imaging {

class TgaWriter {
public:
    /// Bytes written to `dest`, or 0 with the last error set (BadParameter,
    /// WriteFailed, OutOfMemory). Leaves `dest` open.
    static std::uint64_t write(Dest& dest, const Image& image);
};

} // namespace imaging
