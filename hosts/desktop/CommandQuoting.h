#pragma once
// Quoting a program path for the command lines the file managers read, so
// a path with blanks or quotes stays one argument. The file managers add the
// selected files themselves (%F), each as its own argument.

#include <string>
#include <string_view>

namespace hosts {

class CommandQuoting {
public:
    /// One argument of a desktop entry's Exec key, quoted when needed, with
    /// the key's own escapes applied ("%" doubled, backslashes doubled).
    static std::string desktopExecArgument(std::string_view argument);
    /// One argument for a command the file manager splits like a POSIX
    /// shell: in single quotes, a single quote written as '\''.
    static std::string shellArgument(std::string_view argument);
    /// The escapes of a desktop entry string value (\s for a leading blank,
    /// \n, \t, \r, \\).
    static std::string desktopString(std::string_view text);
};

} // namespace hosts
