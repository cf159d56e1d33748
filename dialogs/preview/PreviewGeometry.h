#pragma once
// Where the Caption & Frame preview looks: the corner of a picture or a
// canvas where the mark sits, at the size of the preview's display box.

#include "imaging/Rect.h"
#include "imaging/resample/FitSize.h"

namespace dialogs::preview {

/// The part of an `area` at the corner of the mark's `position`, `box`
/// large where the area allows (the whole extent where it is smaller):
/// at the left or right edge for the left or right positions, horizontally
/// centred (half the spare width, truncated) for the centred ones, at the
/// top or bottom edge for the top or bottom positions.
imaging::Rect markCorner(imaging::Size area, imaging::Size box, int position);

/// The part of a picture the preview frames and marks: the box at the
/// mark's corner when the picture is larger than the box in both
/// directions, else the whole picture.
imaging::Rect previewCutout(imaging::Size picture, imaging::Size box, int position);

} // namespace dialogs::preview
