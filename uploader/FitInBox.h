#pragma once
// Where a thumbnail goes in the picture box of the upload window.

namespace tessaport {

struct BoxSize {
    int width = 0;
    int height = 0;
    bool operator==(const BoxSize&) const = default;
};

struct BoxPoint {
    int x = 0;
    int y = 0;
    bool operator==(const BoxPoint&) const = default;
};

/// The size of a `w` x `h` picture in a `W` x `H` box: unchanged when it is
/// smaller on both sides, else scaled by the larger of the two ratios with
/// the other side rounded half up (at least 1 pixel).
BoxSize FitInBox(int W, int H, int w, int h);

/// The top-left corner that centres a `tw` x `th` thumbnail in a `W` x `H`
/// box: each half of the free space rounded half up.
BoxPoint CentreInBox(int W, int H, int tw, int th);

} // namespace tessaport
