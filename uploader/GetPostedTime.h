#pragma once
// When the service says a photo was posted.

#include "uploader/CAuthInfo.h"
#include "uploader/Config.h"

#include <string>

namespace platform {
class UserInterface;
}

/// The "posted" attribute of the photo's "dates", as the service wrote it;
/// empty when it cannot be had. A failed call and an answer without a
/// "photo" element are shown through `ui`; an answer that is no XML is not.
/// On the user-interface thread.
std::string GetPostedTime(const std::string& photoId, const CAuthInfo& info, const tessaport::Config& config,
                          platform::UserInterface& ui);
