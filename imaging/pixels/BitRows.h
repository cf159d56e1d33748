#pragma once
// Helpers for rows of 1-bit pixels, eight to a byte, most significant bit
// first, shared by the 1-bit flip and rotations.

#include <cstddef>
#include <cstdint>

namespace imaging {

/// Bytes that hold `width` 1-bit pixels.
inline std::size_t bitRowBytes(int width) {
    return (static_cast<std::size_t>(width) + 7) / 8;
}

/// Writes the `width` pixels of `row` in reverse order to `out`
/// (bitRowBytes(width) bytes; its padding bits end up zero). `out` must not
/// overlap `row`.
void reverseBitRow(const std::uint8_t* row, int width, std::uint8_t* out);

/// Transposes an 8 x 8 block of bits: rows[k] bit (7 - c) becomes
/// result[c] bit (7 - k).
void transposeBits8x8(const std::uint8_t rows[8], std::uint8_t result[8]);

} // namespace imaging
