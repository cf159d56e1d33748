#include "uploader/FitInBox.h"

#include <algorithm>

namespace tessaport {

namespace {

int roundHalfUp(double value) {
    return static_cast<int>(value + 0.5);
}

} // namespace

BoxSize FitInBox(int W, int H, int w, int h) {
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {0, 0};
    if (w < W && h < H)
        return {w, h};
    const double fw = static_cast<double>(w) / W;
    const double fh = static_cast<double>(h) / H;
    // A very long, thin picture would round its short side down to nothing.
    if (fw > fh)
        return {W, std::clamp(roundHalfUp(h / fw), 1, H)};
    if (fw < fh)
        return {std::clamp(roundHalfUp(w / fh), 1, W), H};
    return {W, H};
}

BoxPoint CentreInBox(int W, int H, int tw, int th) {
    return {std::max(0, roundHalfUp((W - tw) / 2.0)), std::max(0, roundHalfUp((H - th) / 2.0))};
}

} // namespace tessaport
