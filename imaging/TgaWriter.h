#pragma once
// Encodes a 24-bit picture as an uncompressed true-colour TGA (type 2),
// rows stored bottom-up (the origin every TGA reader honours), followed by
// the version 2 footer so the file is recognised by content.

#include "imaging/Dest.h"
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
