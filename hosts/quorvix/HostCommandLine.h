#pragma once
// The command line of the quorvix host: which mode runs, with which files.

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

struct HostCommandLine {
    enum class Mode { Popup, Invoke, Menu, Batch, Register, Unregister, Help, Version, UsageError };
    enum class Scope { Default, User, System };

    Mode mode = Mode::UsageError;
    /// The menu offset of `invoke`.
    std::uint32_t offset = 0;
    /// The files as given (Popup, Invoke, Menu).
    std::vector<std::string> files;
    /// For register and unregister: --user, --system or neither.
    Scope scope = Scope::Default;
    /// For unregister: --moved-from=DIR, where the installation was before.
    std::string movedFrom;
    /// Everything after "batch".
    std::vector<std::string> batchArgs;
    /// What is wrong, for UsageError.
    std::string error;

    /// Reads the arguments after the program name. "--" ends the options,
    /// so a file may be called "menu" or "--help".
    static HostCommandLine parse(const std::vector<std::string>& args);
    /// The text of --help.
    static std::string usage();
};

} // namespace hosts
