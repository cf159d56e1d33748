#pragma once
// Reading a picture of any format the library reads, by content.

#include "imaging/Image.h"
#include "imaging/io/Source.h"

#include <optional>

namespace imaging {

/// Decodes the picture at the source's position into 24-bit RGB, whatever
/// its format; nothing, with the last error set, when the data is in no
/// format the library reads (Unsupported) or does not decode.
std::optional<Image> IS40_ReadImage(Source& source);

/// Like IS40_ReadImage, with JPEG data decoded at the smallest DCT scale
/// that still covers `targetWidth` x `targetHeight` (for thumbnails).
std::optional<Image> IS40_ReadImageForTarget(Source& source, int targetWidth, int targetHeight);

} // namespace imaging
