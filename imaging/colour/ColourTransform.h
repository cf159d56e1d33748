#pragma once
// Colour management through lcms2, for the two places pixels must change
// space: a result format that cannot hold a profile (the pixels go to sRGB
// so they look as before), and a picture whose file states its colours by
// primaries and a transfer curve rather than a profile (one is made up).

#include "imaging/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

/// Converts a 24-bit picture from the space of its ICC profile to sRGB
/// (perceptual intent, which for the usual matrix/curve profiles is the
/// relative colorimetric mapping) and drops the profile. A picture without
/// a profile is left alone; one whose profile lcms2 cannot use is left as
/// it is with the profile dropped, as viewers then show it. False (last
/// error OutOfMemory or BadParameter) only when the conversion itself fails.
bool convertToSrgb(Image& image);

/// Chromaticities of an RGB space: red, green, blue and white as CIE xy.
struct Chromaticities {
    double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};

/// Transfer curves an RGB profile can be made for.
enum class TransferCurve {
    Srgb,  ///< the sRGB piecewise curve (also Display P3's)
    Bt709, ///< the BT.709 / BT.601 / BT.2020 camera curve
    Gamma22,
    Gamma28,
    Linear,
};

/// A matrix/curve ICC profile for the given primaries and curve, or
/// nothing when lcms2 cannot make one of them.
std::optional<std::vector<std::uint8_t>> makeRgbProfile(const Chromaticities& primaries, TransferCurve curve,
                                                        const char* description);

/// True when `profile` describes sRGB closely enough that a conversion to
/// sRGB would change no pixel (same primaries, white and curve within a
/// small tolerance).
bool isSrgbProfile(const std::vector<std::uint8_t>& profile);

} // namespace imaging
