#pragma once
// The media type of a picture file, from its content.

#include <cstdint>
#include <span>
#include <string>

namespace tessaport {

/// "image/jpeg", "image/png", "image/bmp", "image/tiff", "image/x-pcx" or
/// "image/x-tga" for the product's picture formats recognised from `head`
/// (the file's first bytes, 32 or more when the file has them) and `tail`
/// (its last 26 bytes, or fewer for a smaller file);
/// "application/octet-stream" for anything else.
std::string mediaTypeOf(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);

/// The same for the open file `fd` (read with pread; the offset is kept).
std::string mediaTypeOfFile(int fd);

} // namespace tessaport
