#pragma once
// The pixel operations under the names callers know them by. Pictures are
// imaging::Image values; operations that make a new picture return it
// (empty on failure), operations in place return false on failure. Either
// way the reason is this thread's lastError(): BadParameter for impossible
// arguments, TooLarge or OutOfMemory when a result cannot be allocated.

#include "imaging/Image.h"
#include "imaging/Rect.h"
#include "imaging/pixels/LookupTables.h"

#include <cstdint>

namespace imaging {

/// The resampling mode of the library's filter (Lanczos-3), the only one.
inline constexpr int kResampleMode = 16;

/// A 24-bit `source` resampled to width x height, for shrinking and
/// enlarging alike; `mode` must be kResampleMode.
Image IS40_ResizeImage(const Image& source, int width, int height, int mode = kResampleMode);

/// The part of a 24-bit `source` inside `rect` (right and bottom exclusive,
/// normalised, clipped to the picture); empty when nothing of it is on the
/// picture.
Image IS40_CropImage(const Image& source, const Rect& rect);

/// A 24-bit `source` turned by direction 0 (90 degrees clockwise), 1 (180)
/// or 2 (90 degrees counter-clockwise); stride width x 3.
Image IS40_QuickRotateImage(const Image& source, int direction);
/// A 1-bit `source` turned as IS40_QuickRotateImage, staying 1-bit; stride
/// (width + 7) / 8.
Image IS40_QuickRotate1Bit(const Image& source, int direction);

/// Reverses the pixels of every row (left and right change places).
bool IS40_HorizontalFlipImage(Image& image);
/// Reverses the order of the rows (top and bottom change places).
bool IS40_VerticalFlipImage(Image& image);

/// Turns a 24-bit picture gray (R = G = B, Rec.601 luma).
bool IS40_ImageToGrayScale(Image& image);
/// Maps the channels of a 24-bit picture through the tables; a null table
/// leaves its channel alone.
bool IS40_ApplyLUTsToImage(Image& image, const LookupTable* red, const LookupTable* green,
                           const LookupTable* blue);
/// Renders a 24-bit picture as a duotone of `colour` (0x00BBGGRR): gray
/// tinted towards the colour, most in the middle tones, brightness kept
/// (see duotone).
bool ISE40_DuotoneImage(Image& image, std::uint32_t colour);
/// Contrast, then brightness, each -1.0..1.0 (see adjustBrightnessContrast);
/// (0.0, -0.8) darkens a picture to a fifth.
bool IS40_AdjustBrightnessContrast(Image& image, double contrast, double brightness);

/// Fills `rect` (right and bottom exclusive), clipped to the picture, with
/// `colour` (0x00BBGGRR).
bool IS40_FillSolidRect(Image& image, const Rect& rect, std::uint32_t colour);
/// Blends `source` onto `target` at (x, y) with opacity 0.0..1.0, clipped
/// to the target.
bool IS40_OverlayImage(Image& target, const Image& source, int x, int y, double opacity);

} // namespace imaging
