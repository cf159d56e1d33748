#include "dialogs/preview/ScreenPicture.h"

#include "dialogs/preview/PreviewPictures.h"
#include "engine/CaptionComposer.h"

namespace dialogs::preview {

ScreenPicture centredOnScreen(imaging::Image fitted, imaging::Size screen) {
    ScreenPicture result;
    if (fitted.empty())
        return result;
    const imaging::Point at = imaging::centreInBox(screen, {fitted.width, fitted.height});
    result.rect = {at.x, at.y, at.x + fitted.width, at.y + fitted.height};
    result.image = std::move(fitted);
    return result;
}

ScreenPicture captionOnScreen(const imaging::Image& picture, const engine::CaptionSettings& settings,
                              const imaging::Image* graphic, imaging::Size screen) {
    if (picture.empty())
        return {};
    const engine::CaptionResult composed = engine::composeCaption(picture, settings, graphic);
    return centredOnScreen(fitPicture(composed.canvas, screen), screen);
}

} // namespace dialogs::preview
