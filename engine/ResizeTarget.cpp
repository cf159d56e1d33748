#include "engine/ResizeTarget.h"

namespace engine {

namespace {

// Divisions in double precision, results truncated toward zero.
int trunc(double v) {
    return static_cast<int>(v);
}

// A side truncated to nothing keeps one pixel: a sliver fitted into a box
// stays a sliver, never an empty picture.
Size atLeastOnePixel(Size s) {
    return {s.width < 1 ? 1 : s.width, s.height < 1 ? 1 : s.height};
}

} // namespace

Size resizeTarget(int resizeType, int customWidth, int customHeight, bool keepAspect, int width, int height) {
    const double w = width;
    const double h = height;
    // A square picture counts as landscape.
    const bool portrait = width < height;

    if (resizeType == 4) {
        if (!keepAspect)
            return {240, 320};
        if (portrait)
            return atLeastOnePixel({trunc(320 / (h / w)), 320});
        return atLeastOnePixel({320, trunc(320 / (w / h))});
    }

    int boxW = 0;
    int boxH = 0;
    switch (resizeType) {
    case 1:
        boxW = 640, boxH = 480;
        break;
    case 2:
        boxW = 800, boxH = 600;
        break;
    case 3:
        boxW = 1024, boxH = 768;
        break;
    case 5:
        boxW = customWidth, boxH = customHeight;
        break;
    default:
        return {0, 0};
    }
    if (!keepAspect || width <= 0 || height <= 0)
        return {boxW, boxH};
    // A box of no size cannot be fitted into: an invalid size.
    if (boxW <= 0 || boxH <= 0)
        return {0, 0};

    Size s;
    if (portrait) {
        s = {trunc(boxH / (h / w)), boxH};
        if (s.width > boxW)
            s = {boxW, trunc(boxW / (w / h))};
    } else {
        s = {boxW, trunc(boxW / (w / h))};
        if (s.height > boxH)
            s = {trunc(boxH / (h / w)), boxH};
    }
    return atLeastOnePixel(s);
}

} // namespace engine
