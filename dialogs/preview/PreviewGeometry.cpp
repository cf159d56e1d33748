/*
 * Computes which rectangle of a picture or canvas the preview shows for a mark position.
 */
#include "dialogs/preview/PreviewGeometry.h"

#include "engine/CaptionSettings.h"

#include <algorithm>

namespace dialogs::preview {

imaging::Rect markCorner(imaging::Size area, imaging::Size box, int position) {
    const int w = std::max(0, std::min(area.width, box.width));
    const int h = std::max(0, std::min(area.height, box.height));
    int left = 0;
    if (position == engine::kTopCenter || position == engine::kBottomCenter)
        left = (area.width - w) / 2;
    else if (position == engine::kTopRight || position == engine::kBottomRight)
        left = area.width - w;
    // Relies on the bottom positions being numbered from kBottomLeft upwards, after the top ones.
    const int top = position >= engine::kBottomLeft ? area.height - h : 0;
    return {left, top, left + w, top + h};
}

imaging::Rect previewCutout(imaging::Size picture, imaging::Size box, int position) {
    // One side that fits is enough to keep the whole picture: 1000x200 in a 300x300 box is not
    // cut.
    if (picture.width > box.width && picture.height > box.height)
        return markCorner(picture, box, position);
    return {0, 0, picture.width, picture.height};
}

} // namespace dialogs::preview
