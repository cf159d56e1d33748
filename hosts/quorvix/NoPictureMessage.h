#pragma once
// What the host says when a command of the menu is chosen for files none of
// which is a picture: the file managers offer the menu by file name or type,
// so a text file named photo.jpg gets it too. A selection with at least one
// picture needs no message: the command works on its pictures.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class UserInterface;
}

namespace hosts {

class NoPictureMessage {
public:
    /// At most this many files are named; the rest are counted.
    static constexpr std::size_t kMaxNamed = 10;

    /// The message naming `files` by their file names.
    static std::string text(const std::vector<std::string>& files);
    /// Shows it as a warning on `ui`.
    static void show(platform::UserInterface& ui, const std::vector<std::string>& files);
};

} // namespace hosts
