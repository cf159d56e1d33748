/*
 * Computes the size a picture takes inside a box and the offset that centres it; the size fitSize
 * returns can be passed to centreInBox as the picture.
 */
#include "imaging/resample/FitSize.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

int whole(double value, FitRounding rounding) {
    const double rounded = rounding == FitRounding::HalfUp ? std::floor(value + 0.5) : std::floor(value);
    // A very thin picture would otherwise vanish into a zero-pixel side,
    // which nothing can be resampled to.
    return std::max(1, static_cast<int>(rounded));
}

} // namespace

Size fitSize(Size box, Size picture, FitRounding rounding) {
    if (box.width <= 0 || box.height <= 0 || picture.width <= 0 || picture.height <= 0)
        return {};
    if (picture.width < box.width && picture.height < box.height)
        return picture;
    // The axis with the larger ratio fills the box and the other side is divided by that ratio:
    // 300 x 200 in 100 x 100 has ratios 3 and 2, giving 100 x 66 truncated or 100 x 67 half up.
    const double rw = static_cast<double>(picture.width) / box.width;
    const double rh = static_cast<double>(picture.height) / box.height;
    if (rw > rh)
        return {box.width, std::min(box.height, whole(picture.height / rw, rounding))};
    if (rw < rh)
        return {std::min(box.width, whole(picture.width / rh, rounding)), box.height};
    return box;
}

Point centreInBox(Size box, Size picture, FitRounding rounding) {
    auto offset = [rounding](int free) {
        if (free <= 0)
            return 0;
        return rounding == FitRounding::HalfUp ? (free + 1) / 2 : free / 2;
    };
    return {offset(box.width - picture.width), offset(box.height - picture.height)};
}

} // namespace imaging
