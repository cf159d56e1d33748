/*
 * Places a fitted picture on the screen; an empty one gives an empty result.
 */
#include "dialogs/preview/ScreenPicture.h"

namespace dialogs::preview {

ScreenPicture centredOnScreen(imaging::Image fitted, imaging::Size screen) {
    ScreenPicture result;
    if (fitted.empty())
        return result;
    const imaging::Point at = imaging::centreInBox(screen, {fitted.width, fitted.height});
    // The rectangle is taken before the image is moved away.
    result.rect = {at.x, at.y, at.x + fitted.width, at.y + fitted.height};
    result.image = std::move(fitted);
    return result;
}

} // namespace dialogs::preview
