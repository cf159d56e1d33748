#include "engine/ResizeTarget.h"

#include <gtest/gtest.h>

using engine::resizeTarget;
using engine::Size;

TEST(ResizeTargetTest, PresetsAndAspectRules) {
    struct Case {
        int type, cw, ch;
        bool keep;
        int w, h;
        Size want;
    };
    const Case cases[] = {
        {2, 0, 0, true, 3000, 2000, {800, 533}},   // 800 / 1.5 = 533.33 truncated
        {2, 0, 0, true, 2000, 3000, {400, 600}},
        {1, 0, 0, true, 1000, 1000, {480, 480}},   // square is landscape, then bounded by the height
        {3, 0, 0, true, 640, 480, {1024, 768}},
        {3, 0, 0, false, 100, 3000, {1024, 768}},  // stretched
        {4, 0, 0, false, 640, 480, {240, 320}},    // handheld without aspect: always 240 x 320
        {4, 0, 0, true, 640, 480, {320, 240}},
        {4, 0, 0, true, 480, 640, {240, 320}},
        {4, 0, 0, true, 500, 500, {320, 320}},
        {5, 300, 200, false, 10, 10, {300, 200}},
        {5, 0, 0, true, 800, 600, {0, 0}},
        {5, 100, 100, true, 3000, 1000, {100, 33}},
        {0, 0, 0, true, 800, 600, {0, 0}},
        {6, 0, 0, false, 800, 600, {0, 0}},
        {2, 0, 0, true, 1, 10000, {1, 600}},       // a sliver keeps one pixel of width
        {5, 40, 30, true, 2000, 10, {40, 1}},
        {5, 40, 30, true, 10, 2000, {1, 30}},
        {5, 40, 30, true, 16384, 64, {40, 1}},
        {5, 20, 1, true, 2000, 10, {20, 1}},       // --percent 1 of 2000 x 10
        {4, 0, 0, true, 10, 2000, {1, 320}},
        {5, 40, 0, true, 2000, 10, {0, 0}},        // a box of no height is invalid
    };
    for (const Case& c : cases) {
        const Size got = resizeTarget(c.type, c.cw, c.ch, c.keep, c.w, c.h);
        EXPECT_EQ(got, c.want) << "type " << c.type << " " << c.w << "x" << c.h << " -> " << got.width << "x"
                               << got.height;
    }
}
