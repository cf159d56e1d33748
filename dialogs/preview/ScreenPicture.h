#pragma once
// What the full-screen preview shows: a picture fitted to the screen and
// centred on it.

#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/resample/FitSize.h"

namespace dialogs::preview {

struct ScreenPicture {
    imaging::Image image; ///< at its fit size for the screen; empty for an unreadable file
    imaging::Rect rect;   ///< where it sits on the screen; empty with the image
};

/// `fitted` (already at its fit size) centred on a screen of `screen`.
ScreenPicture centredOnScreen(imaging::Image fitted, imaging::Size screen);

} // namespace dialogs::preview
