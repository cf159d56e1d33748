#pragma once
// A decoded picture in memory: rows top first, `stride` bytes apart.
// 24-bit pictures hold R, G, B per pixel; 1-bit pictures pack eight pixels
// per byte, most significant bit first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

struct Image {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;  ///< 24 or 1
    std::size_t stride = 0; ///< bytes per row
    std::vector<std::uint8_t> pixels;
    /// The ICC colour profile the pixels are in, as read from their file;
    /// empty when it had none (sRGB is then assumed). Writers that can hold
    /// a profile embed it, and operations that make a new picture from this
    /// one carry it over.
    std::vector<std::uint8_t> iccProfile;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * stride; }

    /// A zero-filled 24-bit picture with stride width x 3.
    static Image rgb(int width, int height) {
        Image img;
        img.width = width;
        img.height = height;
        img.bitsPerPixel = 24;
        img.stride = static_cast<std::size_t>(width) * 3;
        img.pixels.assign(img.stride * static_cast<std::size_t>(height), 0);
        return img;
    }
};

} // namespace imaging
