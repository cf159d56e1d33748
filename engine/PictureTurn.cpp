#include "engine/PictureTurn.h"

#include "imaging/IS40Pixels.h"
#include "imaging/jpeg/JpegTransform.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/pixels/QuickRotate.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace engine {

namespace {

int wrap(int quarters) {
    return ((quarters % 4) + 4) % 4;
}

} // namespace

std::optional<PictureTurn> PictureTurn::forAngle(int angle) {
    switch (angle) {
    case 90:
        return PictureTurn{false, 1};
    case -90:
        return PictureTurn{false, 3};
    case 180:
        return PictureTurn{false, 2};
    default:
        return std::nullopt;
    }
}

// By the tag's published meaning: 6 means the stored picture must be turned
// clockwise to stand upright, 8 counter-clockwise; 5 and 7 are the mirrored
// quarter turns (transpose and transverse).
PictureTurn PictureTurn::forOrientation(int orientation) {
    switch (orientation) {
    case 2:
        return {true, 0};
    case 3:
        return {false, 2};
    case 4:
        return {true, 2};
    case 5:
        return {true, 3};
    case 6:
        return {false, 1};
    case 7:
        return {true, 1};
    case 8:
        return {false, 3};
    default:
        return {};
    }
}

// A mirror after a clockwise turn is the same as the mirror before a
// counter-clockwise one, which lets the second mirror move to the front.
PictureTurn PictureTurn::then(PictureTurn next) const {
    return {mirror != next.mirror, wrap((next.mirror ? -quarters : quarters) + next.quarters)};
}

// A mirrored turn undoes itself: the mirror moves to the front of the
// second one, where the two mirrors cancel and the turns with them.
PictureTurn PictureTurn::inverse() const {
    return mirror ? *this : PictureTurn{false, wrap(-quarters)};
}

int PictureTurn::transformCode() const {
    if (!mirror) {
        static constexpr int kTurns[] = {imaging::kJpegTransformNone, imaging::kJpegTransformRotate90,
                                         imaging::kJpegTransformRotate180, imaging::kJpegTransformRotate270};
        return kTurns[quarters];
    }
    static constexpr int kMirrored[] = {
        imaging::kJpegTransformFlipHorizontal, imaging::kJpegTransformTransverse,
        imaging::kJpegTransformFlipVertical, imaging::kJpegTransformTranspose};
    return kMirrored[quarters];
}

imaging::Image PictureTurn::apply(imaging::Image image) const {
    if (mirror && quarters == 2) // a mirror and a half turn: top and bottom change places
        return imaging::IS40_VerticalFlipImage(image) ? std::move(image) : imaging::Image{};
    if (mirror && !imaging::IS40_HorizontalFlipImage(image))
        return {};
    if (quarters == 0)
        return image;
    if (quarters == 2 && image.bitsPerPixel == 24) // where it is: no second picture held
        return imaging::halfTurnInPlace(image) ? std::move(image) : imaging::Image{};
    const int direction = quarters - 1; // IS40_QuickRotate: 0 clockwise, 1 half, 2 counter-clockwise
    imaging::Image turned = image.bitsPerPixel == 1 ? imaging::IS40_QuickRotate1Bit(image, direction)
                                                    : imaging::IS40_QuickRotateImage(image, direction);
    // The next picture this thread decodes goes where this one was.
    imaging::recycleBuffer(std::move(image.pixels));
    return turned;
}

imaging::Rect PictureTurn::apply(const imaging::Rect& r, int width, int height) const {
    // Widened: a rectangle far off the picture must not overflow.
    long long left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    long long w = width, h = height;
    if (mirror) {
        const long long oldLeft = left;
        left = w - right;
        right = w - oldLeft;
    }
    for (int i = 0; i < quarters; ++i) {
        // A clockwise quarter turn takes pixel (x, y) to (h - 1 - y, x).
        const long long oldLeft = left, oldRight = right;
        left = h - bottom;
        right = h - top;
        top = oldLeft;
        bottom = oldRight;
        std::swap(w, h);
    }
    const auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    };
    return {clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

} // namespace engine
