#pragma once
// Small pictures made in code for the pixel operation tests.

#include "imaging/Image.h"

#include <cstdint>
#include <ostream>

namespace testing_support {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
    }
};

inline Rgb pixel(const imaging::Image& img, int x, int y) {
    const std::uint8_t* p = img.row(y) + 3 * static_cast<std::size_t>(x);
    return {p[0], p[1], p[2]};
}

inline void setPixel(imaging::Image& img, int x, int y, Rgb c) {
    std::uint8_t* p = img.row(y) + 3 * static_cast<std::size_t>(x);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

/// A 24-bit picture whose pixels all differ and whose channels differ, so a
/// swapped row, column or channel shows. `padding` extra bytes end each row.
inline imaging::Image makeDistinct(int width, int height, int padding = 0) {
    imaging::Image img;
    img.width = width;
    img.height = height;
    img.stride = static_cast<std::size_t>(width) * 3 + static_cast<std::size_t>(padding);
    img.pixels.assign(img.stride * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(img, x, y,
                     {static_cast<std::uint8_t>(10 * x + y + 1), static_cast<std::uint8_t>(100 + 7 * y + x),
                      static_cast<std::uint8_t>(200 - 3 * x - 11 * y)});
    return img;
}

inline imaging::Image makeFlat(int width, int height, Rgb colour) {
    imaging::Image img = imaging::Image::rgb(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(img, x, y, colour);
    return img;
}

/// Pseudo-random pixels, reproducible from `seed`.
inline imaging::Image makeNoise(int width, int height, std::uint32_t seed = 1) {
    imaging::Image img = imaging::Image::rgb(width, height);
    for (auto& byte : img.pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return img;
}

/// True when both are the same size and every visible pixel matches
/// (bytes past a row's pixels are ignored).
inline bool samePixels(const imaging::Image& a, const imaging::Image& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (pixel(a, x, y) != pixel(b, x, y))
                return false;
    return true;
}

inline bool bitAt(const imaging::Image& img, int x, int y) {
    return (img.row(y)[x / 8] >> (7 - x % 8)) & 1;
}

/// A pseudo-random 1-bit picture; the padding bits of each row are set, as
/// some files leave them, so an operation that leaks them shows.
inline imaging::Image makeBitmap(int width, int height, std::uint32_t seed = 7) {
    imaging::Image img;
    img.width = width;
    img.height = height;
    img.bitsPerPixel = 1;
    img.stride = (static_cast<std::size_t>(width) + 7) / 8;
    img.pixels.assign(img.stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < static_cast<int>(img.stride) * 8; ++x) {
            seed = seed * 1664525u + 1013904223u;
            if (x >= width || (seed >> 31))
                img.row(y)[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return img;
}

/// A 1-bit picture as a 24-bit one: set bits white, clear bits black.
inline imaging::Image expandBitmap(const imaging::Image& bits) {
    imaging::Image img = imaging::Image::rgb(bits.width, bits.height);
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x)
            if (bitAt(bits, x, y))
                setPixel(img, x, y, {255, 255, 255});
    return img;
}

/// True when every padding bit of every row is clear.
inline bool paddingClear(const imaging::Image& bits) {
    for (int y = 0; y < bits.height; ++y)
        for (int x = bits.width; x < static_cast<int>(bits.stride) * 8; ++x)
            if (bitAt(bits, x, y))
                return false;
    return true;
}

} // namespace testing_support
