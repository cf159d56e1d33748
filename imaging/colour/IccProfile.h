#pragma once
// ICC colour profiles as they travel with a picture's pixels: read from one
// file, checked, and written into the next. The profile is never applied
// to the pixels here; a profile that does not describe the pixels as they
// are held (a CMYK or gray profile once the pixels are RGB) is dropped, as
// keeping it would make viewers show wrong colours.

#include <cstdint>
#include <span>

namespace imaging {

/// True when `profile` is a whole ICC profile (its header's size matches,
/// its signature is there) whose colour space is that of pixels with
/// `channels` colour channels: RGB for 3, gray for 1.
bool iccProfileFits(std::span<const std::uint8_t> profile, int channels);

} // namespace imaging
