#pragma once
// A browser's registered command line turned into a program and its
// arguments with the address put in, ready for a process launcher. No shell
// ever sees the text, so nothing in the address can change what runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct BrowserCommand {
    std::string program;           ///< a path, or a name looked up in PATH
    std::vector<std::string> args; ///< without the program itself

    /// Splits `commandLine` into words: blanks separate them, double quotes
    /// group blanks into a word, and inside quotes a backslash escapes a
    /// double quote or a backslash. Quotes are removed.
    static std::vector<std::string> Split(std::string_view commandLine);

    /// The command for `commandLine` opening `address`: every placeholder of
    /// the address ("%1", "%l", "%L" of the registry, "%s" of $BROWSER, "%u",
    /// "%U", "%f", "%F" of desktop entries) becomes the address, "%%" a single
    /// "%"; without any placeholder the address is added as the last argument.
    /// nullopt when the command line holds no program.
    static std::optional<BrowserCommand> FromCommandLine(std::string_view commandLine,
                                                         const std::string& address);
};

} // namespace common
