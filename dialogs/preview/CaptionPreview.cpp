/*
 * Keeps a cut-out of the picture and composes the caption on it at each render. The setters
 * refresh the cut-out through takeCutout, so a box with an area must be set before render has
 * anything to show. The position in render's settings must match the one set, or the view shows a
 * different corner from the one cut out. captionOnScreen bypasses the cut-out and composes on the
 * whole picture.
 */
#include "dialogs/preview/CaptionPreview.h"

#include "dialogs/preview/PreviewGeometry.h"
#include "dialogs/preview/PreviewPictures.h"
#include "engine/CaptionComposer.h"
#include "imaging/IS40Pixels.h"

#include <algorithm>

namespace dialogs::preview {

void CaptionPreview::setPicture(imaging::Image picture) {
    picture_ = std::move(picture);
    takeCutout();
}

void CaptionPreview::setBox(imaging::Size box) {
    if (box == box_)
        return;
    box_ = box;
    takeCutout();
}

void CaptionPreview::setPosition(int position) {
    if (position == position_)
        return;
    position_ = position;
    takeCutout();
}

// Drops the old cut-out first, so a box without area leaves none behind.
void CaptionPreview::takeCutout() {
    cutout_ = {};
    cutoutRect_ = {};
    if (box_.width <= 0 || box_.height <= 0)
        return;
    // cutoutRect_ stays empty on this path, although the blank cut-out has the size of the box.
    if (picture_.empty()) {
        cutout_ = imaging::Image::rgb(box_.width, box_.height);
        imaging::IS40_FillSolidRect(cutout_, {0, 0, box_.width, box_.height}, kBackground);
        return;
    }
    cutoutRect_ = previewCutout({picture_.width, picture_.height}, box_, position_);
    if (cutoutRect_.left == 0 && cutoutRect_.top == 0 && cutoutRect_.width() == picture_.width &&
        cutoutRect_.height() == picture_.height)
        cutout_ = picture_;
    else
        cutout_ = imaging::IS40_CropImage(picture_, cutoutRect_);
}

imaging::Image CaptionPreview::render(const engine::CaptionSettings& settings,
                                      const imaging::Image* graphic) const {
    if (box_.width <= 0 || box_.height <= 0)
        return {};
    imaging::Image view = imaging::Image::rgb(box_.width, box_.height);
    imaging::IS40_FillSolidRect(view, {0, 0, box_.width, box_.height}, kBackground);
    if (cutout_.empty())
        return view;
    const engine::CaptionResult composed = engine::composeCaption(cutout_, settings, graphic);
    const imaging::Image& canvas = composed.canvas;
    if (canvas.empty())
        return view;
    // The corner is no larger than the canvas or the box, which keeps the row copy below inside
    // both images. A 500x400 canvas in a 300x300 box with the mark at bottom right gives left 200,
    // top 100.
    const imaging::Rect corner = markCorner({canvas.width, canvas.height}, box_, settings.position);
    // Copy the corner's rows straight into the view's top-left.
    const std::size_t rowBytes = static_cast<std::size_t>(corner.width()) * 3;
    for (int y = 0; y < corner.height(); ++y) {
        const std::uint8_t* from = canvas.row(corner.top + y) + static_cast<std::size_t>(corner.left) * 3;
        std::copy(from, from + rowBytes, view.row(y));
    }
    return view;
}

ScreenPicture captionOnScreen(const imaging::Image& picture, const engine::CaptionSettings& settings,
                              const imaging::Image* graphic, imaging::Size screen) {
    if (picture.empty())
        return {};
    // Composes before fitting, so the mark and frames shrink together with the picture.
    const engine::CaptionResult composed = engine::composeCaption(picture, settings, graphic);
    return centredOnScreen(fitPicture(composed.canvas, screen), screen);
}

} // namespace dialogs::preview
