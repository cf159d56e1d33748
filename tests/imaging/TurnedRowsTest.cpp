/*
 * Checks that TurnedRows, which turns a picture a block of rows at a time, gives the same pixels
 * as quickRotate does in one go. Each case makes a source picture, turns it both ways and walks
 * down the result in calls of a few rows, as an encoder would. A second test jumps back and forth
 * between rows to show that the order of calls does not matter.
 */
#include "imaging/pixels/TurnedRows.h"

#include "PixelPictures.h"
#include "imaging/pixels/QuickRotate.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using imaging::Image;
using imaging::RotateDirection;
using imaging::TurnedRows;

namespace {

struct TurnCase {
    const char* name;
    int width, height, padding;
    RotateDirection direction;
    // Passed to the constructor and expected back from maxRows(). No case asks for more rows than
    // this in one call.
    int blockRows;
    int rowsPerCall; ///< how many rows each call asks for, as an encoder would
};

class TurnedRowsTest : public ::testing::TestWithParam<TurnCase> {};

// Every row handed out is the row of the whole turn, whatever the block and
// the calls, at sizes around the turn's 32-pixel tiles.
TEST_P(TurnedRowsTest, HandsOutTheRowsOfTheWholeTurn) {
    const TurnCase& c = GetParam();
    Image source = testing_support::makeNoise(c.width, c.height, 7);
    if (c.padding > 0) {
        Image padded = testing_support::makeDistinct(c.width, c.height, c.padding);
        // Copies just the pixel bytes of each row, so the padding stays in place. A turn that took
        // rows to be width * 3 bytes apart would then read wrong pixels.
        for (int y = 0; y < c.height; ++y)
            std::memcpy(padded.row(y), source.row(y), static_cast<std::size_t>(c.width) * 3);
        source = std::move(padded);
    }
    source.iccProfile = {1, 2, 3};
    const Image whole = imaging::quickRotate(source, c.direction);
    TurnedRows rows(source, c.direction, c.blockRows);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.width(), whole.width);
    ASSERT_EQ(rows.height(), whole.height);
    EXPECT_EQ(rows.maxRows(), c.blockRows);
    EXPECT_EQ(rows.iccProfile(), source.iccProfile);
    const auto rowBytes = static_cast<std::size_t>(whole.width) * 3;
    for (int first = 0; first < whole.height; first += c.rowsPerCall) {
        // The last call may be shorter: the 70 x 1 picture turns into 70 rows, asked for as four
        // calls of 16 and one of 6.
        const int count = std::min(c.rowsPerCall, whole.height - first);
        const std::uint8_t* const* given = rows.rows(first, count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::memcmp(given[i], whole.row(first + i), rowBytes), 0) << "row " << first + i;
    }
}

constexpr RotateDirection kCw = RotateDirection::Clockwise;
constexpr RotateDirection kCcw = RotateDirection::CounterClockwise;
constexpr RotateDirection kHalf = RotateDirection::HalfTurn;

// 65 and 97 are one more than two and three tiles of 32, which leaves a strip one pixel wide, and
// 33 and 31 lie either side of one tile. With blocks of 7 and calls of 3, the call for rows 6 to 8
// spans a multiple of the block size.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurnedRowsTest,
    ::testing::Values(
        TurnCase{"OnePixel", 1, 1, 0, kCw, 32, 16}, TurnCase{"Column", 1, 70, 0, kCcw, 32, 16},
        TurnCase{"Row", 70, 1, 0, kCw, 32, 16}, TurnCase{"AroundTheTilesClockwise", 65, 97, 0, kCw, 32, 16},
        TurnCase{"AroundTheTilesCounterClockwise", 97, 65, 0, kCcw, 32, 16},
        TurnCase{"PaddedRows", 33, 31, 5, kCw, 32, 16}, TurnCase{"HalfTurn", 40, 23, 2, kHalf, 32, 16},
        TurnCase{"BlocksOfOneRow", 20, 9, 0, kCcw, 1, 1}, TurnCase{"CallsAcrossBlocks", 50, 61, 0, kCw, 7, 3},
        TurnCase{"CallsOfAWholeBlock", 50, 61, 0, kCcw, 16, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// An encoder may start over (a second pass): rows asked again come out the same.
TEST(TurnedRowsRepeat, RowsAskedAgainAreMadeAgain) {
    const Image source = testing_support::makeNoise(45, 38, 2);
    const Image whole = imaging::quickRotate(source, kCw);
    TurnedRows rows(source, kCw, 8);
    const auto rowBytes = static_cast<std::size_t>(whole.width) * 3;
    // The turned picture has 45 rows, so the call at 40 ends exactly at the last one. The calls at
    // 3 and 0 then go back to rows handed out before.
    for (int first : {0, 8, 40, 3, 0}) {
        const std::uint8_t* const* given = rows.rows(first, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::memcmp(given[i], whole.row(first + i), rowBytes), 0) << first + i;
    }
}

} // namespace
