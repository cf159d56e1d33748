#include "engine/PictureTurn.h"

#include "imaging/jpeg/JpegTransform.h"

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

} // namespace engine
