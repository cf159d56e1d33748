#pragma once
// The four effects on a decoded picture: the one implementation that the
// Effects processor, the dialog's after view and the full-screen preview
// share, so a preview shows exactly what the batch writes.
//
// Grayscale takes the Rec.601 luma (0.299 R + 0.587 G + 0.114 B), which
// keeps the brightness photographs are seen with. Sepia is a duotone towards
// the main colour whose tint is strongest in the middle tones and fades out
// towards black and white (imaging::duotone), so the default colour gives a
// brown print rather than an orange filter.

#include "engine/EffectSettings.h"
#include "imaging/Image.h"

#include <string>

namespace engine {

/// Applies the effect of `settings` to a 24-bit picture in place. An
/// unknown effect code or flip option leaves the picture as it is and
/// succeeds. False when grayscale, invert or sepia fail (an invalid picture).
bool applyEffect(imaging::Image& image, const EffectSettings& settings);

/// The settings that do to the stored pixels of a picture shown under EXIF
/// `orientation` (1..8) what `settings` do to it as displayed: on a picture
/// shown turned a quarter (5 to 8) the two flips change places; the other
/// effects do not depend on the orientation.
EffectSettings effectOnStoredPixels(const EffectSettings& settings, int orientation);

/// The name suffix of the effect: "_grayscale", "_invert", "_sepia",
/// "_flip_h" (flip option 1), "_flip_v" (any other flip option), or ""
/// for an unknown effect code.
std::string effectSuffix(const EffectSettings& settings);

} // namespace engine
