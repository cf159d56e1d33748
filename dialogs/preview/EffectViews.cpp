/*
 * Makes the two kinds of view: a picture with an effect applied, and a picture centred on a plain
 * background.
 */
#include "dialogs/preview/EffectViews.h"

#include "engine/PictureEffect.h"
#include "imaging/IS40Pixels.h"

namespace dialogs::preview {

imaging::Image withEffect(const imaging::Image& base, const engine::EffectSettings& settings) {
    // The effect changes its argument in place, so it works on a copy and a failed attempt is
    // discarded whole.
    imaging::Image after = base;
    if (after.empty() || engine::applyEffect(after, settings))
        return after;
    return base;
}

imaging::Image centredInBox(const imaging::Image& picture, imaging::Size box, std::uint32_t background) {
    if (box.width <= 0 || box.height <= 0)
        return {};
    imaging::Image view = imaging::Image::rgb(box.width, box.height);
    imaging::IS40_FillSolidRect(view, {0, 0, box.width, box.height}, background);
    if (!picture.empty()) {
        // A larger picture gets negative offsets: 300 pixels in a box of 100 start at -100.
        const imaging::Point at = imaging::centreInBox(box, {picture.width, picture.height});
        imaging::IS40_OverlayImage(view, picture, at.x, at.y, 1.0);
    }
    return view;
}

} // namespace dialogs::preview
