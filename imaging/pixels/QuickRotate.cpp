#include "imaging/pixels/QuickRotate.h"

#include "imaging/Error.h"
#include "imaging/ParallelFor.h"
#include "imaging/pixels/BitRows.h"
#include "imaging/pixels/ImageBuffers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

namespace {

// Quarter turns read columns: working in square tiles keeps the rows a
// tile touches in cache while its columns are read.
constexpr int kTile = 32;
constexpr std::size_t kThreadedBytes = std::size_t{1} << 20;

void copyPixel(std::uint8_t* __restrict to, const std::uint8_t* __restrict from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Destination rows [y0, y1) of a quarter turn, tile by tile, into `to`
// (destination row y0), rows `toStride` bytes apart. The destination is
// src.height pixels wide.
void quarterTurnRows(const Image& src, bool clockwise, int y0, int y1, std::uint8_t* to,
                     std::size_t toStride) {
    const auto stride = static_cast<std::ptrdiff_t>(src.stride);
    const int width = src.height;
    for (int ty = y0; ty < y1; ty += kTile) {
        const int tyEnd = std::min(ty + kTile, y1);
        for (int tx = 0; tx < width; tx += kTile) {
            const int txEnd = std::min(tx + kTile, width);
            // The next tile's source rows, fetched while this tile is
            // turned: each is a row of its own, which no prefetcher guesses.
            const int nextEnd = std::min(txEnd + kTile, width);
            const std::size_t firstByte = static_cast<std::size_t>(clockwise ? ty : src.width - tyEnd) * 3;
            const std::size_t lastByte = static_cast<std::size_t>(tyEnd - ty) * 3 - 1;
            for (int x = txEnd; x < nextEnd; ++x) {
                const std::uint8_t* row = src.row(clockwise ? src.height - 1 - x : x) + firstByte;
                __builtin_prefetch(row);
                __builtin_prefetch(row + lastByte / 2);
                __builtin_prefetch(row + lastByte);
            }
            for (int y = ty; y < tyEnd; ++y) {
                std::uint8_t* out =
                    to + static_cast<std::size_t>(y - y0) * toStride + static_cast<std::size_t>(tx) * 3;
                // Clockwise: destination (x, y) is source (y, H - 1 - x);
                // counter-clockwise: source (W - 1 - y, x).
                const std::uint8_t* in;
                std::ptrdiff_t step;
                if (clockwise) {
                    in = src.row(src.height - 1 - tx) + static_cast<std::size_t>(y) * 3;
                    step = -stride;
                } else {
                    in = src.row(tx) + static_cast<std::size_t>(src.width - 1 - y) * 3;
                    step = stride;
                }
                // Four bytes at a time, the fourth overwritten by the next
                // pixel: not at a row's last pixel (a write past the row)
                // nor from a source row's last one (a read past the picture).
                const int column = clockwise ? y : src.width - 1 - y;
                const int wide = column < src.width - 1 ? std::min(txEnd, width - 1) : tx;
                int x = tx;
                for (; x < wide; ++x, out += 3, in += step)
                    std::memcpy(out, in, 4);
                for (; x < txEnd; ++x, out += 3, in += step)
                    copyPixel(out, in);
            }
        }
    }
}

void halfTurnRows(const Image& src, int y0, int y1, std::uint8_t* to, std::size_t toStride) {
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* in = src.row(src.height - 1 - y) + (static_cast<std::size_t>(src.width) - 1) * 3;
        std::uint8_t* out = to + static_cast<std::size_t>(y - y0) * toStride;
        for (int x = 0; x < src.width; ++x, out += 3, in -= 3)
            copyPixel(out, in);
    }
}

void turnRowsInto(const Image& src, RotateDirection direction, int y0, int y1, std::uint8_t* to,
                  std::size_t toStride) {
    if (direction == RotateDirection::HalfTurn)
        halfTurnRows(src, y0, y1, to, toStride);
    else
        quarterTurnRows(src, direction == RotateDirection::Clockwise, y0, y1, to, toStride);
}

Image rotateRgb(const Image& src, RotateDirection direction, int threads) {
    const bool half = direction == RotateDirection::HalfTurn;
    Image dst = half ? allocateRgb(src.width, src.height) : allocateRgb(src.height, src.width);
    if (dst.empty())
        return {};
    const int workers =
        dst.pixels.size() < kThreadedBytes ? 1 : (threads > 0 ? threads : defaultThreadCount());
    // Tile rows are handed out whole, so threads never share a tile.
    const int bands = (dst.height + kTile - 1) / kTile;
    parallelFor(bands, workers, [&](int b0, int b1) {
        const int y0 = b0 * kTile;
        const int y1 = std::min(b1 * kTile, dst.height);
        turnRowsInto(src, direction, y0, y1, dst.row(y0), dst.stride);
    });
    return dst;
}

// Row y, reversed, changes places with row H - 1 - y, reversed.
void swapReversedRows(std::uint8_t* __restrict a, std::uint8_t* __restrict b, int width) {
    std::uint8_t* bEnd = b + (static_cast<std::size_t>(width) - 1) * 3;
    for (int x = 0; x < width; ++x, a += 3, bEnd -= 3) {
        std::swap(a[0], bEnd[0]);
        std::swap(a[1], bEnd[1]);
        std::swap(a[2], bEnd[2]);
    }
}

// 1-bit quarter turns move 8 x 8 blocks of bits at a time: eight source
// rows give one byte column of eight destination rows.
Image rotateBitmap(const Image& src, RotateDirection direction) {
    if (direction == RotateDirection::HalfTurn) {
        Image dst = allocateBitmap(src.width, src.height);
        if (dst.empty())
            return {};
        for (int y = 0; y < dst.height; ++y)
            reverseBitRow(src.row(src.height - 1 - y), src.width, dst.row(y));
        return dst;
    }
    Image dst = allocateBitmap(src.height, src.width);
    if (dst.empty())
        return {};
    const bool clockwise = direction == RotateDirection::Clockwise;
    const auto srcBytes = static_cast<int>(bitRowBytes(src.width));
    const auto dstBytes = static_cast<int>(bitRowBytes(dst.width));
    std::uint8_t block[8];
    std::uint8_t columns[8];
    for (int j = 0; j < dstBytes; ++j) {
        // Bit k of destination byte j is destination column 8j + k, which
        // is source row H - 1 - (8j + k) clockwise, 8j + k otherwise.
        const std::uint8_t* rows[8];
        for (int k = 0; k < 8; ++k) {
            const int x = 8 * j + k;
            const int y = clockwise ? src.height - 1 - x : x;
            rows[k] = x < dst.width ? src.row(y) : nullptr;
        }
        for (int bx = 0; bx < srcBytes; ++bx) {
            for (int k = 0; k < 8; ++k)
                block[k] = rows[k] ? rows[k][bx] : 0;
            transposeBits8x8(block, columns);
            // columns[c] holds source column 8bx + c: destination row
            // 8bx + c clockwise, W - 1 - (8bx + c) counter-clockwise.
            for (int c = 0; c < 8; ++c) {
                const int x = 8 * bx + c;
                if (x >= src.width)
                    break;
                const int y = clockwise ? x : src.width - 1 - x;
                dst.row(y)[j] = columns[c];
            }
        }
    }
    return dst;
}

} // namespace

Image quickRotate(const Image& source, RotateDirection direction, int threads) {
    const int code = static_cast<int>(direction);
    if (code < 0 || code > 2 || (!isValidRgb(source) && !isValidBitmap(source))) {
        setLastError(Error::BadParameter);
        return {};
    }
    Image result =
        source.bitsPerPixel == 24 ? rotateRgb(source, direction, threads) : rotateBitmap(source, direction);
    if (!result.empty())
        setLastError(Error::None);
    return result;
}

void turnRows(const Image& source, RotateDirection direction, int first, int count, std::uint8_t* to,
              std::size_t toStride) {
    turnRowsInto(source, direction, first, first + count, to, toStride);
}

bool halfTurnInPlace(Image& image) {
    if (!isValidRgb(image)) {
        setLastError(Error::BadParameter);
        return false;
    }
    for (int y = 0; y < image.height / 2; ++y)
        swapReversedRows(image.row(y), image.row(image.height - 1 - y), image.width);
    if (image.height % 2 != 0) {
        std::uint8_t* row = image.row(image.height / 2);
        for (std::uint8_t *l = row, *r = row + (static_cast<std::size_t>(image.width) - 1) * 3; l < r;
             l += 3, r -= 3)
            std::swap_ranges(l, l + 3, r);
    }
    setLastError(Error::None);
    return true;
}

} // namespace imaging
