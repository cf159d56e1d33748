#pragma once
// Quoting a program path for the command lines the file managers read, so
// a path with blanks or quotes stays one argument. The file managers add the
// selected files themselves (%F), each as its own argument.

#include <cstdint>
#include <optional>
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

    /// The argument `quoted` was made from by desktopExecArgument; nullopt
    /// when desktopExecArgument makes `quoted` of no argument.
    static std::optional<std::string> fromDesktopExecArgument(std::string_view quoted);
    /// The same for shellArgument.
    static std::optional<std::string> fromShellArgument(std::string_view quoted);

    /// A menu command as the file managers run it: `program` (quoted by
    /// `quote`), "invoke", the offset and the files' field code "%F".
    struct MenuCommand {
        std::string program;
        std::uint32_t offset = 0;
    };
    static std::string menuCommand(std::string_view quotedProgram, std::uint32_t offset);
    /// The program and offset of a command made by menuCommand with
    /// desktopExecArgument (`desktop`) or shellArgument quoting; nullopt for
    /// any other command.
    static std::optional<MenuCommand> parseMenuCommand(std::string_view command, bool desktop);
};

} // namespace hosts
