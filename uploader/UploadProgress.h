#pragma once
// What an upload reports while it runs: a bar and a "Completed" text.

#include <string>

namespace tessaport {

/// Receives progress on the uploading thread; an implementation that owns
/// widgets must hand the values over to its user-interface thread.
class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    /// The bar's range, in chunks of the current request.
    virtual void SetRange(int lower, int upper) = 0;
    /// The bar's position: chunks written so far, 0 after a failure.
    virtual void SetPosition(int position) = 0;
    /// "Completed: N%" over the whole run.
    virtual void SetCompletedText(const std::string& text) = 0;
};

} // namespace tessaport
