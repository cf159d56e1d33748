#pragma once
// The orientation tag of a TIFF structure as EXIF stores it (the APP1
// payload after "Exif\0\0"), for containers whose pixels are written
// upright: their block must not ask a viewer to turn them again.

#include <cstdint>
#include <span>

namespace imaging {

/// Sets IFD0's orientation tag to 1 in place where the block has it as one
/// SHORT; leaves a block without it, or an unreadable one, as it is.
void setExifOrientationUpright(std::span<std::uint8_t> tiff);

} // namespace imaging
