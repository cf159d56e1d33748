#pragma once
// Pictures whose EXIF orientation says they are to be shown turned or
// mirrored: the crop window shows them upright and draws the selection on
// what it shows, while the crop itself cuts the pixels as stored (the
// result keeps the orientation tag, so it is shown the same way).

#include "imaging/Image.h"

namespace dialogs {

/// A rectangle in picture pixels: corner and size.
struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureRect&) const = default;
};

/// True for the EXIF orientations 5 to 8, shown with width and height swapped.
bool swapsSides(int orientation);

/// `stored` turned and mirrored as EXIF `orientation` (1 to 8) says it is
/// to be shown; other values leave it as it is.
imaging::Image orientedForDisplay(imaging::Image stored, int orientation);

/// The rectangle of the stored pixels (the stored picture being
/// `storedWidth` x `storedHeight`) that is shown as `shown` under
/// `orientation`.
PictureRect storedRect(const PictureRect& shown, int orientation, int storedWidth, int storedHeight);

} // namespace dialogs
