#pragma once
// Per-channel lookup tables over a picture.

#include "imaging/Image.h"

#include <array>
#include <cstdint>

namespace imaging {

/// Maps each 8-bit channel value to a new one.
using LookupTable = std::array<std::uint8_t, 256>;

/// Replaces each channel value v of a 24-bit picture by table[v]; a null
/// table leaves its channel as it is. False with BadParameter for an
/// invalid picture.
bool applyLookupTables(Image& image, const LookupTable* red, const LookupTable* green,
                       const LookupTable* blue);

} // namespace imaging
