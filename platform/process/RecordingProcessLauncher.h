/*
 * Takes the place of a real launcher so that a test can read back the starts in call order and
 * choose through `succeed` whether they are reported as failed.
 */
#pragma once
// Test double: remembers every program start instead of running anything.

#include "platform/process/ProcessLauncher.h"

#include <string>
#include <vector>

namespace platform {

class RecordingProcessLauncher final : public ProcessLauncher {
public:
    struct Launch {
        std::string program;
        std::vector<std::string> args;
    };

    bool start(const std::string& program, const std::vector<std::string>& args,
               std::string* error = nullptr) override {
        // Recorded before `succeed` is looked at, so refused starts are listed too.
        launches.push_back({program, args});
        if (!succeed && error)
            *error = program + ": refused by test";
        return succeed;
    }

    std::vector<Launch> launches;
    bool succeed = true;
};

} // namespace platform
