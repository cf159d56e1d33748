#pragma once
// Pictures, PNM files and small byte helpers for the JPEG and EXIF tests.

#include "imaging/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace jpeg_fixtures {

/// A photo-like picture: smooth gradients, deterministic noise and hard
/// edges, so that every decoder stage (IDCT, upsampling, colour) shows.
inline imaging::Image makePhoto(int width, int height, unsigned seed = 1) {
    imaging::Image img = imaging::Image::rgb(width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = img.row(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>((state >> 24) % 17) - 8;
            const bool edge = ((x / 7) + (y / 5)) % 4 == 0;
            const int r = 255 * x / std::max(1, width - 1);
            const int g = 255 * y / std::max(1, height - 1);
            const int b = edge ? 230 : 40 + (x + y) % 64;
            row[3 * x + 0] = static_cast<std::uint8_t>(std::clamp(r + noise, 0, 255));
            row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + noise, 0, 255));
            row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(b + noise, 0, 255));
        }
    }
    return img;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writePpm(const std::string& path, const imaging::Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.width << ' ' << img.height << "\n255\n";
    for (int y = 0; y < img.height; ++y)
        out.write(reinterpret_cast<const char*>(img.row(y)), img.width * 3);
}

/// Reads a binary PPM (P6) or PGM (P5, expanded to RGB); nullopt otherwise.
inline std::optional<imaging::Image> readPnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    if (!(in >> magic >> w >> h >> maxval) || (magic != "P6" && magic != "P5") || maxval != 255 || w <= 0 ||
        h <= 0)
        return std::nullopt;
    in.get();
    const int channels = magic == "P6" ? 3 : 1;
    std::vector<char> raw(static_cast<std::size_t>(w) * h * channels);
    if (!in.read(raw.data(), static_cast<std::streamsize>(raw.size())))
        return std::nullopt;
    imaging::Image img = imaging::Image::rgb(w, h);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        for (int c = 0; c < 3; ++c)
            img.pixels[i * 3 + c] = static_cast<std::uint8_t>(raw[i * channels + (channels == 3 ? c : 0)]);
    return img;
}

/// Mean absolute difference per sample of two pictures of the same size.
inline double meanDifference(const imaging::Image& a, const imaging::Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < a.width * 3; ++i)
            sum += std::abs(int{a.row(y)[i]} - int{b.row(y)[i]});
    return sum / (3.0 * a.width * a.height);
}

/// True when both pictures have the same size and every sample matches.
inline bool samePixels(const imaging::Image& a, const imaging::Image& b) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width * 3, b.row(y)))
            return false;
    return true;
}

/// Offset of the first occurrence of marker FF `code` at or after `from`.
inline std::optional<std::size_t> findMarker(const std::vector<std::uint8_t>& jpeg, std::uint8_t code,
                                             std::size_t from = 0) {
    for (std::size_t i = from; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    return std::nullopt;
}

} // namespace jpeg_fixtures
