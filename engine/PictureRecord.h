#pragma once
// One decoded picture as the batch engine holds it: 24-bit RGB, or 1 bit
// per pixel for a black-and-white TIFF read for rotation. Owned by the
// processor that read it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// What a 1-bit TIFF needs to be written back the way it was read.
struct TiffInfo {
    int photometric = 0;  ///< 0 min-is-white, 1 min-is-black, 3 palette
    int compression = 1;  ///< TIFF compression code
    int fillOrder = 1;
    float xResolution = 0;
    float yResolution = 0;
    int resolutionUnit = 2;
};

struct PictureRecord {
    std::vector<std::uint8_t> pixels; ///< rows top first
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride = 0;    ///< width x 3, or (width + 7) / 8 for 1-bit
    std::int32_t format = 0;    ///< format code read; set by a processor to the one to write
    std::int32_t channels = 3;  ///< 3 for 24-bit, 1 for 1-bit
    std::int32_t jpegQuality = 75;
    std::uint32_t size = 0;     ///< bytes in pixels
    std::string errorText;      ///< filled by a failed write
    std::string sourcePath;
    TiffInfo tiffInfo;
    std::vector<std::uint32_t> palette; ///< 0x00BBGGRR entries of a 1-bit TIFF
};

} // namespace engine
