/*
 * Divides the client area from the bottom up: the strip is placed first, the toolbar is hung above
 * it, and the frame takes the height left over. The rectangles build on ones computed earlier, so
 * the order of the steps matters, and nothing is kept between calls.
 */
#include "dialogs/crop/CropWindowLayout.h"

#include <algorithm>

namespace dialogs {

namespace {

constexpr int kStripInset = 4;
constexpr int kToolbarGap = 10;     // toolbar bottom to the strip or the client bottom
constexpr int kToolbarShorter = 10; // the toolbar against its box
constexpr int kFrameLeft = 4;
constexpr int kFrameTop = 2;
constexpr int kFrameRightGap = 10;
constexpr int kViewLeft = 4;
constexpr int kViewTop = 8;
constexpr int kViewRight = 8;
constexpr int kViewBottom = 8;

// Clamps only the sides; x and y can still go negative in a very small client area.
LayoutRect sized(int x, int y, int width, int height) {
    return {x, y, std::max(0, width), std::max(0, height)};
}

} // namespace

CropWindowLayout CropWindowLayout::compute(int clientWidth, int clientHeight, LayoutSize toolbarBox,
                                           LayoutSize stripBox, bool stripShown) {
    CropWindowLayout l;
    const int cw = std::max(0, clientWidth);
    const int ch = std::max(0, clientHeight);
    const int boxWidth = std::min(stripBox.width, cw);
    const int toolbarWidth = boxWidth - 2 * kStripInset;
    const int toolbarHeight = toolbarBox.height - kToolbarShorter;
    const int toolbarX = (cw - std::max(0, toolbarWidth)) / 2;

    // With a client of 800 x 600, a toolbar box 60 high and a strip box of 400 x 100, the toolbar
    // is 392 x 50 at (204, 444) and the frame ends at 440; with the strip hidden both values
    // become 540.
    int framesBottom = ch - toolbarBox.height;
    if (stripShown) {
        l.stripBox = sized((cw - boxWidth) / 2, ch - stripBox.height, boxWidth, stripBox.height);
        l.strip = sized(l.stripBox.x + kStripInset, l.stripBox.y + kStripInset,
                        l.stripBox.width - 2 * kStripInset, l.stripBox.height - 2 * kStripInset);
        l.toolbar = sized(toolbarX, l.strip.y - kToolbarGap - toolbarHeight, toolbarWidth, toolbarHeight);
        framesBottom -= stripBox.height;
    } else {
        l.toolbar = sized(toolbarX, ch - kToolbarGap - toolbarHeight, toolbarWidth, toolbarHeight);
    }
    l.frame = sized(kFrameLeft, kFrameTop, cw - kFrameRightGap - kFrameLeft, framesBottom - kFrameTop);
    l.view = sized(l.frame.x + kViewLeft, l.frame.y + kViewTop, l.frame.width - kViewLeft - kViewRight,
                   l.frame.height - kViewTop - kViewBottom);
    return l;
}

} // namespace dialogs
