#pragma once
// A picture's size from its header alone, for callers that decide on the
// size before they decode (a caption's mark, used for a whole batch).

#include "imaging/io/Source.h"

#include <optional>

namespace imaging {

struct PictureSize {
    int width = 0;
    int height = 0;
};

/// The width and height the source's header declares, as stored (a HEIF
/// picture's as it comes out, turned): nothing is decoded and at most the
/// header is read. Nothing, with the last error set, when the data is in no
/// format the library reads or its header cannot be read. The size is not
/// checked against the limits.
std::optional<PictureSize> IS40_GetPictureSize(Source& source);

} // namespace imaging
