#pragma once
// What the GNOME Files and Thunar modules share: they offer the submenu for
// a selection that holds a picture (judged by content, no decoding), and an
// item starts `quorvix invoke OFFSET -- FILE...` from the module's own
// installation, as an argument vector, never through a shell. Qt-free: the
// code runs inside the file manager.

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

class FileManagerModule {
public:
    /// True when one of `paths` holds a picture; stops at the first one.
    static bool anyPicture(const std::vector<std::string>& paths);
    /// The program the items start: `quorvix` beside the module holding
    /// this code (a build tree), else `relativeToBin` from its folder (an
    /// installation); empty when neither exists.
    static std::string quorvixProgram(const std::string& relativeToBin);
    /// The argument vector an item starts.
    static std::vector<std::string> commandFor(const std::string& quorvix, std::uint32_t offset,
                                               const std::vector<std::string>& paths);
    /// Starts `argv` without waiting; the program reports its own problems.
    static void start(const std::vector<std::string>& argv);
};

} // namespace hosts
