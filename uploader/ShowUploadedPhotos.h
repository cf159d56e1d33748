#pragma once
// Opens the service's page of the photos this run uploaded.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"

#include <string>

class CPhotoUploader;

namespace platform {
class ProcessLauncher;
class UserInterface;
} // namespace platform

/// The upload-done page for the photos posted from `firstPosted` to
/// `lastPosted` by `userId`: the configured scheme, the web host without its
/// "www." label, "/photos/upload/done/?b=" and the three values joined by
/// '-', percent-encoded as a query value.
std::string UploadDoneAddress(const tessaport::Config& config, const std::string& firstPosted,
                              const std::string& lastPosted, const std::string& userId);

/// Asks when the first and the last photo of `engine` were posted and opens
/// their upload-done page in the browser, then clears the engine's photo
/// list. Does nothing without photos or when a time cannot be had.
/// On the user-interface thread, after the upload worker has ended.
void ShowUploadedPhotos(CPhotoUploader& engine, const CAuthInfo& info, const tessaport::Config& config,
                        platform::UserInterface& ui, platform::ProcessLauncher& launcher);
