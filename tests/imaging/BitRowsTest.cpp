/*
 * Checks the bit-row helpers pixel by pixel against the plain definition of each operation, with
 * `bit` as the common way to read a packed row. The transpose gets pseudo-random blocks, the
 * reversal rows of widths on and off byte boundaries.
 */
#include "imaging/pixels/BitRows.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The leftmost pixel is the highest bit: x = 9 reads bit 6 of row[1].
bool bit(const std::uint8_t* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST(BitRowsTest, TransposeMovesEveryBitAcrossTheDiagonal) {
    std::uint32_t seed = 1;
    for (int round = 0; round < 200; ++round) {
        std::uint8_t rows[8], columns[8];
        for (auto& r : rows) {
            // The fixed seed gives the same blocks in each run, so a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            r = static_cast<std::uint8_t>(seed >> 24);
        }
        imaging::transposeBits8x8(rows, columns);
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ(bit(&columns[c], k), bit(&rows[k], c)) << "row " << k << " column " << c;
    }
}

TEST(BitRowsTest, ReversedRowMirrorsThePixelsAndClearsThePadding) {
    for (int width : {1, 5, 8, 9, 13, 16, 23}) {
        // Input padding is all ones and the output starts as 0xAA, so padding that is copied or
        // left unwritten shows. Width 13 takes 2 bytes and has 3 padding bits.
        std::vector<std::uint8_t> row((width + 7) / 8, 0xFF), out(row.size(), 0xAA);
        for (int x = 0; x < width; x += 3)
            row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        imaging::reverseBitRow(row.data(), width, out.data());
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bit(out.data(), x), bit(row.data(), width - 1 - x)) << width << " at " << x;
        for (int x = width; x < static_cast<int>(out.size()) * 8; ++x)
            ASSERT_FALSE(bit(out.data(), x)) << width << " padding " << x;
    }
}

} // namespace
