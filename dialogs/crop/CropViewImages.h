#pragma once
// The pictures the crop view paints: the picture scaled into its place on
// a white canvas of the view's size, and the same canvas darkened for the
// part outside the selection. Built once per load or refit, never while
// the user drags.

#include "imaging/Image.h"
#include "imaging/Rect.h"

namespace dialogs {

struct CropViewImages {
    imaging::Image plain;
    imaging::Image darkened; ///< brightness -0.8: a fifth of each value
};

/// A `width` x `height` white canvas with `picture` scaled into `area`
/// (right and bottom exclusive), and its darkened copy. Empty images when
/// the canvas is empty or memory runs out.
CropViewImages buildCropViewImages(const imaging::Image& picture, int width, int height,
                                   const imaging::Rect& area);

} // namespace dialogs
