#pragma once
// The run of tessaport: connection check, authorization, upload, closing
// dialog.

#include "uploader/Config.h"

#include <string>
#include <vector>

namespace platform {
class ProcessLauncher;
}

namespace tessaport {
class FlowUi;
class TokenStore;
} // namespace tessaport

class CSkyloftApp {
public:
    /// A run over `paths` (upload order, as given). Every reference must
    /// outlive the object.
    CSkyloftApp(const tessaport::Config& config, tessaport::TokenStore& store, tessaport::FlowUi& ui,
                platform::ProcessLauncher& launcher, std::vector<std::string> paths);

    /// Runs the whole sequence on the user-interface thread; the exit code
    /// of the program, 0 whatever happened.
    int Run();

private:
    const tessaport::Config& config_;
    tessaport::TokenStore& store_;
    tessaport::FlowUi& ui_;
    platform::ProcessLauncher& launcher_;
    std::vector<std::string> paths_;
};
