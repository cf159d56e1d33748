/*
 * Puts the pixel operations behind one set of calls, checking the arguments that the code below
 * cannot check for itself. Operations that make a new picture pass their result through
 * withProfileOf so that the colour profile follows; those that change a picture in place return
 * the result of the function they call.
 */
#include "imaging/IS40Pixels.h"

#include "imaging/Error.h"
#include "imaging/pixels/BrightnessContrast.h"
#include "imaging/pixels/Crop.h"
#include "imaging/pixels/Duotone.h"
#include "imaging/pixels/FillRect.h"
#include "imaging/pixels/Flip.h"
#include "imaging/pixels/Grayscale.h"
#include "imaging/pixels/ImageBuffers.h"
#include "imaging/pixels/Overlay.h"
#include "imaging/pixels/QuickRotate.h"
#include "imaging/resample/Resampler.h"

namespace imaging {

namespace {

// Has to be checked before a direction is cast to RotateDirection, since the cast itself accepts
// any int.
bool isDirection(int direction) {
    return direction >= 0 && direction <= 2;
}

// A picture made from another keeps its colour profile.
Image withProfileOf(const Image& source, Image result) {
    // An empty result means the operation failed, and it is passed on without a profile.
    if (!result.empty())
        result.iccProfile = source.iccProfile;
    return result;
}

} // namespace

Image IS40_ResizeImage(const Image& source, int width, int height, int mode) {
    if (mode != kResampleMode) {
        setLastError(Error::BadParameter);
        return {};
    }
    // Built on the first valid call and then shared by all later ones, from any thread. C++ makes
    // the construction itself thread-safe, but resize() must not change shared state.
    static const Resampler resampler;
    return withProfileOf(source, resampler.resize(source, width, height));
}

Image IS40_CropImage(const Image& source, const Rect& rect) {
    // There is no check here: cropImage judges the rectangle and the picture, and an empty result
    // passes through unchanged.
    return withProfileOf(source, cropImage(source, rect));
}

Image IS40_QuickRotateImage(const Image& source, int direction) {
    // The depth is checked here because both rotation calls end in the same quickRotate; without
    // it, a 1-bit picture would be accepted by the 24-bit call.
    if (!isDirection(direction) || !isValidRgb(source)) {
        setLastError(Error::BadParameter);
        return {};
    }
    return withProfileOf(source, quickRotate(source, static_cast<RotateDirection>(direction)));
}

Image IS40_QuickRotate1Bit(const Image& source, int direction) {
    // The counterpart for 1-bit pictures: a 24-bit one is refused with BadParameter before
    // anything is turned.
    if (!isDirection(direction) || !isValidBitmap(source)) {
        setLastError(Error::BadParameter);
        return {};
    }
    return withProfileOf(source, quickRotate(source, static_cast<RotateDirection>(direction)));
}

bool IS40_HorizontalFlipImage(Image& image) {
    return flipHorizontal(image);
}

bool IS40_VerticalFlipImage(Image& image) {
    return flipVertical(image);
}

bool IS40_ImageToGrayScale(Image& image) {
    return convertToGrayscale(image);
}

bool IS40_ApplyLUTsToImage(Image& image, const LookupTable* red, const LookupTable* green,
                           const LookupTable* blue) {
    // The tables are passed on as pointers, null ones included, so one channel can be mapped
    // without building tables for the others.
    return applyLookupTables(image, red, green, blue);
}

bool ISE40_DuotoneImage(Image& image, std::uint32_t colour) {
    return duotone(image, colour);
}

bool IS40_AdjustBrightnessContrast(Image& image, double contrast, double brightness) {
    return adjustBrightnessContrast(image, contrast, brightness);
}

bool IS40_FillSolidRect(Image& image, const Rect& rect, std::uint32_t colour) {
    return fillSolidRect(image, rect, colour);
}

bool IS40_OverlayImage(Image& target, const Image& source, int x, int y, double opacity) {
    return overlayImage(target, source, x, y, opacity);
}

} // namespace imaging
