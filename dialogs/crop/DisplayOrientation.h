#pragma once
// Pictures whose orientation tag says they are to be shown turned or
// mirrored: the crop window shows them upright and draws the selection on
// what it shows; the crop takes that selection as displayed too.

#include "imaging/Image.h"

namespace dialogs {

/// True for the orientations 5 to 8, shown with width and height swapped.
bool swapsSides(int orientation);

/// `stored` turned and mirrored as `orientation` (1 to 8) says it is to be
/// shown; other values leave it as it is.
imaging::Image orientedForDisplay(imaging::Image stored, int orientation);

} // namespace dialogs
