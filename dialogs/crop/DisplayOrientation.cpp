#include "dialogs/crop/DisplayOrientation.h"

#include "imaging/IS40Pixels.h"

namespace dialogs {

namespace {

// Directions of IS40_QuickRotateImage.
constexpr int kClockwise = 0;
constexpr int kHalfTurn = 1;
constexpr int kCounterClockwise = 2;

} // namespace

bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

imaging::Image orientedForDisplay(imaging::Image stored, int orientation) {
    switch (orientation) {
    case 2:
        imaging::IS40_HorizontalFlipImage(stored);
        return stored;
    case 3:
        return imaging::IS40_QuickRotateImage(stored, kHalfTurn);
    case 4:
        imaging::IS40_VerticalFlipImage(stored);
        return stored;
    case 5: {
        imaging::Image turned = imaging::IS40_QuickRotateImage(stored, kClockwise);
        imaging::IS40_HorizontalFlipImage(turned);
        return turned;
    }
    case 6:
        return imaging::IS40_QuickRotateImage(stored, kClockwise);
    case 7: {
        imaging::Image turned = imaging::IS40_QuickRotateImage(stored, kClockwise);
        imaging::IS40_VerticalFlipImage(turned);
        return turned;
    }
    case 8:
        return imaging::IS40_QuickRotateImage(stored, kCounterClockwise);
    default:
        return stored;
    }
}

PictureRect storedRect(const PictureRect& r, int orientation, int w, int h) {
    switch (orientation) {
    case 2:
        return {w - r.x - r.width, r.y, r.width, r.height};
    case 3:
        return {w - r.x - r.width, h - r.y - r.height, r.width, r.height};
    case 4:
        return {r.x, h - r.y - r.height, r.width, r.height};
    case 5:
        return {r.y, r.x, r.height, r.width};
    case 6:
        return {r.y, h - r.x - r.width, r.height, r.width};
    case 7:
        return {w - r.y - r.height, h - r.x - r.width, r.height, r.width};
    case 8:
        return {w - r.y - r.height, r.x, r.height, r.width};
    default:
        return r;
    }
}

} // namespace dialogs
