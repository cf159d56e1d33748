/*
 * Builds the two canvases the crop view paints from. The picture is scaled if needed and laid on
 * white, and the finished canvas is then copied and darkened, so both match pixel for pixel
 * outside the brightness.
 */
#include "dialogs/crop/CropViewImages.h"

#include "imaging/IS40Pixels.h"

#include <algorithm>

namespace dialogs {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr double kDarkenBrightness = -0.8;

} // namespace

CropViewImages buildCropViewImages(const imaging::Image& picture, int width, int height,
                                   const imaging::Rect& area) {
    CropViewImages out;
    if (width <= 0 || height <= 0)
        return out;
    imaging::Image canvas = imaging::Image::rgb(width, height);
    imaging::IS40_FillSolidRect(canvas, {0, 0, width, height}, kWhite);
    if (!area.empty() && !picture.empty()) {
        const bool sameSize = area.width() == picture.width && area.height() == picture.height;
        // Stays empty when the picture already has the right size, which saves a resize and a
        // copy.
        const imaging::Image scaled =
            sameSize ? imaging::Image() : imaging::IS40_ResizeImage(picture, area.width(), area.height());
        const imaging::Image& shown = sameSize ? picture : scaled;
        // If scaling yields nothing, the canvas stays plain white.
        if (!shown.empty())
            imaging::IS40_OverlayImage(canvas, shown, area.left, area.top, 1.0);
    }
    // The copy has to be taken before the canvas is moved into `plain` below.
    out.darkened = canvas;
    imaging::IS40_AdjustBrightnessContrast(out.darkened, 0.0, kDarkenBrightness);
    out.plain = std::move(canvas);
    return out;
}

} // namespace dialogs
