/*
 * Checks mirrors and quarter turns by replaying them on small grids of letters. The helper
 * arranged() is the model: it mirrors first and then turns clockwise, and whatever PictureTurn
 * derives is held against it. That covers turns made from orientations and angles, composed turns,
 * lossless JPEG codes, turned pixels and turned rectangles. For the last two, grids are converted
 * to pictures and back, so the real pixel code runs and the result can still be read as letters.
 */
#include "engine/PictureTurn.h"

#include "imaging/IS40Pixels.h"
#include "imaging/jpeg/JpegTransform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::PictureTurn;

namespace {

// A 3 x 2 picture of letters, every one of its eight arrangements distinct.
using Grid = std::vector<std::string>;
// The sides differ in length, so a turn that swaps them also shows in the grid's shape.
const Grid kStored{"ABC", "DEF"};

Grid mirrored(const Grid& g) {
    Grid out = g;
    for (auto& row : out)
        row = std::string(row.rbegin(), row.rend());
    return out;
}

// Row r becomes column (rows - 1 - r). For "ABC", "DEF" the A moves from row 0, column 0 to row 0,
// column 1, which gives "DA", "EB", "FC". The grid must not be empty and its rows must be equally
// long.
Grid turnedClockwise(const Grid& g) {
    Grid out(g.front().size(), std::string(g.size(), ' '));
    for (std::size_t r = 0; r < g.size(); ++r)
        for (std::size_t c = 0; c < g[r].size(); ++c)
            out[c][g.size() - 1 - r] = g[r][c];
    return out;
}

Grid arranged(Grid g, const PictureTurn& t) {
    // The mirror has to come first. Mirroring and then turning once gives "FC", "EB", "DA", while
    // turning once and then mirroring gives "AD", "BE", "CF".
    if (t.mirror)
        g = mirrored(g);
    for (int i = 0; i < t.quarters; ++i)
        g = turnedClockwise(g);
    return g;
}

// How a viewer shows a picture stored with each orientation, by the tag's
// published meaning, spelled out rather than computed.
const Grid kShown[9] = {{},
                        {"ABC", "DEF"},
                        {"CBA", "FED"},
                        {"FED", "CBA"},
                        {"DEF", "ABC"},
                        {"AD", "BE", "CF"},
                        {"DA", "EB", "FC"},
                        {"FC", "EB", "DA"},
                        {"CF", "BE", "AD"}};

TEST(PictureTurnTest, OrientationsShowThePictureAsViewersDo) {
    for (int o = 1; o <= 8; ++o)
        EXPECT_EQ(arranged(kStored, PictureTurn::forOrientation(o)), kShown[o]) << o;
    // Values outside 1 to 8 must leave the picture as stored.
    for (int o : {0, 9, -1})
        EXPECT_TRUE(PictureTurn::forOrientation(o).isIdentity()) << o;
}

// The composed turn does to the stored pixels exactly what the tag's turn
// and then the chosen angle do one after the other.
TEST(PictureTurnTest, ComposedTurnsEqualTheTwoStepsOneAfterTheOther) {
    for (int o = 1; o <= 8; ++o)
        for (int angle : {90, -90, 180}) {
            // Dereferenced without a check, which holds because the three angles in the loop are
            // ones that forAngle accepts.
            const PictureTurn chosen = *PictureTurn::forAngle(angle);
            const PictureTurn both = PictureTurn::forOrientation(o).then(chosen);
            // Orientation 6 is one quarter and 180 degrees adds two, so the composed turn must
            // give "CF", "BE", "AD", the same as orientation 8.
            EXPECT_EQ(arranged(kStored, both), arranged(kShown[o], chosen)) << o << " then " << angle;
            // The stored grid has two rows, so three rows in the result mean that width and height
            // changed places.
            EXPECT_EQ(both.swapsSides(), arranged(kStored, both).size() == 3u);
        }
    EXPECT_FALSE(PictureTurn::forAngle(45).has_value());
    // An angle of 0 gives no turn at all rather than an identity turn.
    EXPECT_FALSE(PictureTurn::forAngle(0).has_value());
}

TEST(PictureTurnTest, LosslessCodesDoTheSameTurn) {
    // The transforms by their documented meaning.
    const std::pair<int, Grid> codes[] = {{imaging::kJpegTransformNone, {"ABC", "DEF"}},
                                          {imaging::kJpegTransformFlipHorizontal, {"CBA", "FED"}},
                                          {imaging::kJpegTransformFlipVertical, {"DEF", "ABC"}},
                                          {imaging::kJpegTransformTranspose, {"AD", "BE", "CF"}},
                                          {imaging::kJpegTransformTransverse, {"FC", "EB", "DA"}},
                                          {imaging::kJpegTransformRotate90, {"DA", "EB", "FC"}},
                                          {imaging::kJpegTransformRotate180, {"FED", "CBA"}},
                                          {imaging::kJpegTransformRotate270, {"CF", "BE", "AD"}}};
    for (bool mirror : {false, true})
        for (int q = 0; q < 4; ++q) {
            const PictureTurn t{mirror, q};
            // Without this flag, a code that is not in the table would pass unnoticed, since the
            // comparison inside the loop would never run.
            bool found = false;
            for (const auto& [code, grid] : codes)
                if (code == t.transformCode()) {
                    found = true;
                    EXPECT_EQ(arranged(kStored, t), grid) << mirror << " " << q;
                }
            EXPECT_TRUE(found);
        }
}

// The letters of a grid as a picture, one pixel each, the letter in red.
imaging::Image pictureOf(const Grid& g) {
    // Only the red byte carries the letter, so 'A' is stored as 65; gridOf reads back that byte
    // and ignores green and blue.
    imaging::Image img = imaging::Image::rgb(static_cast<int>(g.front().size()), static_cast<int>(g.size()));
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            img.row(y)[x * 3] = static_cast<std::uint8_t>(g[y][x]);
    return img;
}

Grid gridOf(const imaging::Image& img) {
    Grid g(img.height, std::string(img.width, ' '));
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            g[y][x] = static_cast<char>(img.row(y)[x * 3]);
    return g;
}

// Two mirror states times four quarter counts give all the arrangements a rectangle can have.
const PictureTurn kAllTurns[] = {{false, 0}, {false, 1}, {false, 2}, {false, 3},
                                 {true, 0},  {true, 1},  {true, 2},  {true, 3}};

TEST(PictureTurnTest, PixelsTurnAsTheGridAndTheInverseTurnsThemBack) {
    for (const PictureTurn& t : kAllTurns) {
        SCOPED_TRACE(std::to_string(t.mirror) + " " + std::to_string(t.quarters));
        const imaging::Image turned = t.apply(pictureOf(kStored));
        EXPECT_EQ(gridOf(turned), arranged(kStored, t));
        // One quarter is undone by three. A mirrored turn is a reflection and therefore undoes
        // itself, whatever its number of quarters.
        EXPECT_EQ(gridOf(t.inverse().apply(turned)), kStored);
        // Composing must wrap the quarters: one and three add up to a full turn, which has to
        // count as none.
        EXPECT_TRUE(t.then(t.inverse()).isIdentity());
    }
}

// What the crop relies on: the rectangle mapped back onto the stored
// pixels cuts exactly what was selected on the turned picture, also where
// the selection reaches past an edge.
TEST(PictureTurnTest, RectanglesTurnWithThePicture) {
    const Grid stored{"ABCDE", "FGHIJ", "KLMNO"};
    // The same selections serve both shapes. {0, 0, 5, 5} reaches past the bottom of a 5 x 3
    // picture and past the right side of a 3 x 5 one.
    const imaging::Rect selections[] = {{0, 0, 1, 1}, {1, 0, 3, 2},   {0, 1, 3, 2}, {2, 2, 3, 3},
                                        {1, 1, 9, 9}, {-4, -1, 2, 1}, {0, 0, 5, 5}};
    for (const PictureTurn& t : kAllTurns) {
        const imaging::Image shown = t.apply(pictureOf(stored));
        for (const imaging::Rect& r : selections) {
            SCOPED_TRACE(std::to_string(t.mirror) + " " + std::to_string(t.quarters) + ": " +
                         std::to_string(r.left) + "," + std::to_string(r.top) + " to " +
                         std::to_string(r.right) + "," + std::to_string(r.bottom));
            // The reference way is to turn the whole picture and then crop. The way under test
            // crops the stored pixels first and then turns the piece.
            const imaging::Image wanted = imaging::IS40_CropImage(shown, r);
            // The size passed in is that of the turned picture, because the selection is given in
            // its coordinates. After one clockwise quarter that is 3 x 5, and its top left pixel
            // is K, which is stored in column 0 of row 2.
            const imaging::Rect back = t.inverse().apply(r, shown.width, shown.height);
            const imaging::Image cut = imaging::IS40_CropImage(pictureOf(stored), back);
            // Two empty crops would match each other and prove nothing.
            ASSERT_FALSE(wanted.empty());
            EXPECT_EQ(gridOf(t.apply(cut)), gridOf(wanted));
        }
    }
}

} // namespace
