#pragma once
// What the upload worker may do to the upload window. An implementation
// that owns widgets hands every call over to its user-interface thread.

#include "imaging/Image.h"
#include "uploader/UploadProgress.h"

#include <optional>
#include <string>

namespace tessaport {

class UploadWindowPort : public UploadProgress {
public:
    /// Sets the "Uploading image file" text.
    virtual void SetUploadingText(const std::string& text) = 0;
    /// Replaces the thumbnail (24-bit, the picture box's size); nullopt
    /// removes it and the box shows white.
    virtual void SetThumbnail(std::optional<imaging::Image> thumbnail) = 0;
    /// Asks the window to close: with OK when `ok`, else with Cancel. The
    /// worker makes no further call after this one.
    virtual void CloseWindow(bool ok) = 0;
};

} // namespace tessaport
