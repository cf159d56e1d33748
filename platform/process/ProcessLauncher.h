#pragma once
// Starting other programs (file manager, browser, mail, the uploader) with an
// argument vector. No shell is ever involved, so nothing inside an argument
// can change what runs.

#include <string>
#include <vector>

namespace platform {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    /// Starts `program` (a path, or a name looked up in PATH) with `args`
    /// (without argv[0]) and returns at once. False, with `error` set when
    /// given, when the program could not be started.
    virtual bool start(const std::string& program, const std::vector<std::string>& args,
                       std::string* error = nullptr) = 0;
};

/// The real launcher: posix_spawn, the child inherits the environment and is
/// reaped in the background so no zombie is left behind.
class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool start(const std::string& program, const std::vector<std::string>& args,
               std::string* error = nullptr) override;
};

/// Runs `program` with `args`, waits for it and returns its exit status, or
/// -1 when it could not be started or did not exit normally.
int runAndWait(const std::string& program, const std::vector<std::string>& args);

/// The launcher used when a caller was not given one.
ProcessLauncher& defaultProcessLauncher();

} // namespace platform
