#pragma once
// Small files that claim huge pictures, made in code: each decodes to
// 16384 x 16384 (805 MB at 24 bits) from a few kilobytes, within the
// readers' 256-megapixel cap, so only the memory budget stands in their way.

#include <array>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace picture_bombs {

inline constexpr std::uint32_t kSide = 16384;

inline void putLe(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

/// An 8-bit run-length BMP: about 9 KB of runs of 255 pixels, then the end
/// of the picture (the rest stays the first palette colour).
inline std::vector<std::uint8_t> rleBmp() {
    constexpr std::size_t kRuns = 4200;
    constexpr std::size_t kPalette = 2 * 4;
    std::vector<std::uint8_t> b(14 + 40 + kPalette, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 10, 14 + 40 + kPalette, 4); // pixel data offset
    putLe(b, 14, 40, 4);                 // info header size
    putLe(b, 18, kSide, 4);
    putLe(b, 22, kSide, 4);
    putLe(b, 26, 1, 2); // planes
    putLe(b, 28, 8, 2); // bits per pixel
    putLe(b, 30, 1, 4); // RLE8
    putLe(b, 46, 2, 4); // colours used
    b[54 + 4] = b[54 + 5] = b[54 + 6] = 0xFF;
    for (std::size_t i = 0; i < kRuns; ++i) {
        b.push_back(0xFF);
        b.push_back(static_cast<std::uint8_t>(i & 1));
    }
    b.push_back(0);
    b.push_back(1); // end of picture
    putLe(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    putLe(b, 34, static_cast<std::uint32_t>(b.size() - (14 + 40 + kPalette)), 4);
    return b;
}

inline void pngChunk(std::vector<std::uint8_t>& out, const char* type,
                     const std::vector<std::uint8_t>& data) {
    const auto be = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

/// An interlaced 1-bit gray PNG whose rows are all zero: about 33 KB.
/// libpng needs every row of an interlaced picture at once, so decoding it
/// to 24 bits takes the picture twice over.
inline std::vector<std::uint8_t> interlacedPng() {
    // The rows of the seven passes, each with its filter byte.
    static constexpr std::array<int, 7> x0{0, 4, 0, 2, 0, 1, 0}, dx{8, 8, 4, 4, 2, 2, 1};
    static constexpr std::array<int, 7> y0{0, 0, 4, 0, 2, 0, 1}, dy{8, 8, 8, 4, 4, 2, 2};
    std::uint64_t filtered = 0;
    for (std::size_t p = 0; p < 7; ++p) {
        const std::uint64_t w = (kSide - x0[p] + dx[p] - 1) / dx[p];
        const std::uint64_t h = (kSide - y0[p] + dy[p] - 1) / dy[p];
        filtered += h * (1 + (w + 7) / 8);
    }
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::uint8_t> zeros(1 << 16, 0), idat, buffer(1 << 16);
    while (filtered > 0) {
        const std::size_t n = filtered < zeros.size() ? static_cast<std::size_t>(filtered) : zeros.size();
        filtered -= n;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, filtered == 0 ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> ihdr(13, 0);
    for (int i = 0; i < 4; ++i) {
        ihdr[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kSide >> (24 - 8 * i));
        ihdr[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(kSide >> (24 - 8 * i));
    }
    ihdr[8] = 1;  // bit depth
    ihdr[9] = 0;  // gray
    ihdr[12] = 1; // Adam7
    pngChunk(png, "IHDR", ihdr);
    pngChunk(png, "IDAT", idat);
    pngChunk(png, "IEND", {});
    return png;
}

/// The largest resident size of the calling process so far, in megabytes.
inline long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace picture_bombs
