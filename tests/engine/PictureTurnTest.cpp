#include "engine/PictureTurn.h"

#include "imaging/jpeg/JpegTransform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::PictureTurn;

namespace {

// A 3 x 2 picture of letters, every one of its eight arrangements distinct.
using Grid = std::vector<std::string>;
const Grid kStored{"ABC", "DEF"};

Grid mirrored(const Grid& g) {
    Grid out = g;
    for (auto& row : out)
        row = std::string(row.rbegin(), row.rend());
    return out;
}

Grid turnedClockwise(const Grid& g) {
    Grid out(g.front().size(), std::string(g.size(), ' '));
    for (std::size_t r = 0; r < g.size(); ++r)
        for (std::size_t c = 0; c < g[r].size(); ++c)
            out[c][g.size() - 1 - r] = g[r][c];
    return out;
}

Grid arranged(Grid g, const PictureTurn& t) {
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
    for (int o : {0, 9, -1})
        EXPECT_TRUE(PictureTurn::forOrientation(o).isIdentity()) << o;
}

// The composed turn does to the stored pixels exactly what the tag's turn
// and then the chosen angle do one after the other.
TEST(PictureTurnTest, ComposedTurnsEqualTheTwoStepsOneAfterTheOther) {
    for (int o = 1; o <= 8; ++o)
        for (int angle : {90, -90, 180}) {
            const PictureTurn chosen = *PictureTurn::forAngle(angle);
            const PictureTurn both = PictureTurn::forOrientation(o).then(chosen);
            EXPECT_EQ(arranged(kStored, both), arranged(kShown[o], chosen)) << o << " then " << angle;
            EXPECT_EQ(both.swapsSides(), arranged(kStored, both).size() == 3u);
        }
    EXPECT_FALSE(PictureTurn::forAngle(45).has_value());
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
            bool found = false;
            for (const auto& [code, grid] : codes)
                if (code == t.transformCode()) {
                    found = true;
                    EXPECT_EQ(arranged(kStored, t), grid) << mirror << " " << q;
                }
            EXPECT_TRUE(found);
        }
}

} // namespace
