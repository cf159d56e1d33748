#pragma once
// Pictures for the previews, decoded without a word to the user (a file
// that cannot be read simply shows no picture) and through the batch's own
// reader, so the previews see exactly the pixels the batch will, upright as
// the batch judges them (the EXIF or TIFF orientation applied).

#include "imaging/Image.h"
#include "imaging/resample/FitSize.h"

#include <string>

namespace dialogs::preview {

/// The picture at `path` at full size, as displayed; empty when it cannot
/// be read.
imaging::Image decodePicture(const std::string& path);

/// A picture made to fit a view.
struct FittedPicture {
    imaging::Image image;   ///< at fitSize(box, fullSize), as displayed; empty when unreadable
    imaging::Size fullSize; ///< the picture's own size as displayed
};

/// The picture at `path` at its fit size for `box`: a JPEG is decoded at
/// the smallest DCT scale that still covers the fit size, then the picture
/// is resampled to it.
FittedPicture decodeFitted(const std::string& path, imaging::Size box);

/// `picture` resampled to its fit size for `box` (a copy when it fits).
imaging::Image fitPicture(const imaging::Image& picture, imaging::Size box);

} // namespace dialogs::preview
