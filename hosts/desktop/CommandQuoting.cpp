#include "hosts/desktop/CommandQuoting.h"

namespace hosts {

std::string CommandQuoting::desktopExecArgument(std::string_view argument) {
    // Characters the Exec rules reserve: such an argument goes in double
    // quotes, where ", `, $ and \ take a backslash.
    const bool plain =
        !argument.empty() && argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`=%") == std::string::npos;
    std::string quoted;
    if (plain) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    // Then the value is a desktop entry string: "%" is a field code unless
    // doubled, and every backslash is doubled once more.
    std::string value;
    for (const char c : quoted) {
        if (c == '%')
            value += "%%";
        else if (c == '\\')
            value += "\\\\";
        else
            value += c;
    }
    return value;
}

std::string CommandQuoting::shellArgument(std::string_view argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string CommandQuoting::desktopString(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && i == 0)
            value += "\\s";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\t')
            value += "\\t";
        else if (c == '\r')
            value += "\\r";
        else if (c == '\\')
            value += "\\\\";
        else
            value += c;
    }
    return value;
}

} // namespace hosts
