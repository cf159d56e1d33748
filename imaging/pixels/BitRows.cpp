#include "imaging/pixels/BitRows.h"

#include <array>

namespace imaging {

namespace {

constexpr std::array<std::uint8_t, 256> makeReverseTable() {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b))
                r |= 0x80 >> b;
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kReversed = makeReverseTable();

} // namespace

void reverseBitRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    const std::size_t bytes = bitRowBytes(width);
    // Reversing whole bytes puts pixel x at bit position bytes*8 - 1 - x;
    // the padding bits of the last byte then lead and are shifted away.
    const int pad = static_cast<int>(bytes * 8 - static_cast<std::size_t>(width));
    for (std::size_t j = 0; j < bytes; ++j) {
        const unsigned current = kReversed[row[bytes - 1 - j]];
        const unsigned following = j + 1 < bytes ? kReversed[row[bytes - 2 - j]] : 0u;
        out[j] = static_cast<std::uint8_t>(pad == 0 ? current : (current << pad) | (following >> (8 - pad)));
    }
}

void transposeBits8x8(const std::uint8_t rows[8], std::uint8_t result[8]) {
    std::uint64_t x = 0;
    for (int k = 0; k < 8; ++k)
        x = (x << 8) | rows[k];
    // Three rounds of swapping ever larger sub-blocks across the diagonal.
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    for (int c = 7; c >= 0; --c) {
        result[c] = static_cast<std::uint8_t>(x);
        x >>= 8;
    }
}

} // namespace imaging
