#pragma once
// The options of the Effects operation, as the Effects & Filters dialog
// fills them and the batch job carries them.

#include <cstdint>

namespace engine {

/// Effect codes; one effect per run.
inline constexpr int kEffectGrayscale = 1;
inline constexpr int kEffectInvert = 2;
inline constexpr int kEffectSepia = 4;
inline constexpr int kEffectFlip = 8;

/// Flip options: "Flip horizontal" reverses the order of the rows (the
/// picture is mirrored top to bottom), "Flip vertical" reverses each row.
inline constexpr int kFlipHorizontal = 1;
inline constexpr int kFlipVertical = 2;

struct EffectSettings {
    int effect = kEffectGrayscale;       ///< 1, 2, 4 or 8; any other code leaves the picture as it is
    int channelMask = 7;                 ///< channels invert changes: 1 red, 2 green, 4 blue
    std::uint32_t mainColour = 0x0080FF; ///< sepia duotone colour, 0x00BBGGRR
    int flipOption = kFlipVertical;      ///< 1 or 2; any other value flips nothing
};

} // namespace engine
