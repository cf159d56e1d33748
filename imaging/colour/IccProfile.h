#pragma once
// ICC colour profiles as they travel with a picture's pixels: read from one
// file, checked, and written into the next. The profile is never applied
// to the pixels here; a profile that does not describe the pixels as they
// are held (a CMYK or gray profile once the pixels are RGB) is dropped, as
// keeping it would make viewers show wrong colours.

#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

/// The largest profile a picture keeps: real ones (Display P3, Adobe RGB,
/// a printer's tables) stay far below; larger ones are hostile or broken
/// and cost seconds to parse.
inline constexpr std::size_t kMaxIccProfileBytes = 4u << 20;

/// True when `profile` is a whole ICC profile (its header's size matches,
/// its signature is there) whose colour space is that of pixels with
/// `channels` colour channels: RGB for 3, gray for 1.
bool iccProfileFits(std::span<const std::uint8_t> profile, int channels);

/// For readers: true when the profile found in a file goes with its pixels
/// (iccProfileFits and at most kMaxIccProfileBytes). A larger one is
/// dropped and its size noted for droppedIccProfileBytes().
bool keepIccProfile(std::span<const std::uint8_t> profile, int channels);
/// For readers that learn a profile's size before reading it: false, with
/// the size noted, when it is too large to keep.
bool iccProfileSizeAllowed(std::size_t bytes);
/// The size of the last profile this thread's readers dropped for its size
/// since the last call (0 for none); the note is cleared.
std::size_t droppedIccProfileBytes();

} // namespace imaging
