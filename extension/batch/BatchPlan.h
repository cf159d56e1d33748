#pragma once
// What --dry-run reports: for one picture, the file the operation would
// write, or why it would leave the picture as it is or fail, decided by the
// rules the processors follow, with nothing written. The size search of
// --max-size is not tried: a picture is taken to fit. A test runs each case
// for real as well and compares, so the two cannot drift apart.

#include "engine/BatchJob.h"
#include "extension/batch/BatchConsole.h"

#include <optional>
#include <string>

namespace platform {
class UserInterface;
}

namespace extension::batch {

/// The size of the picture at `path` as displayed (its EXIF or TIFF
/// orientation applied), which every operation judges by: read from the
/// header of a JPEG, by decoding any other picture. Nothing when it cannot
/// be read.
std::optional<std::pair<int, int>> pictureSize(const std::string& path);

/// What running `job` on `source` (its picture shown as `shown` in
/// messages) would do. `percent` is --percent, when given. A picture that
/// cannot be read shows the reader's message through `ui`.
PictureOutcome planPicture(const engine::BatchJob& job, const std::string& source, const std::string& shown,
                           std::optional<int> percent, platform::UserInterface& ui);

} // namespace extension::batch
