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

std::optional<std::string> CommandQuoting::fromDesktopExecArgument(std::string_view quoted) {
    // Undo the string escapes, then the quoting; the result counts only
    // when quoting it again gives back exactly what was read.
    std::string unescaped;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if ((c == '%' || c == '\\') && i + 1 < quoted.size() && quoted[i + 1] == c)
            ++i;
        unescaped += c;
    }
    std::string argument;
    if (unescaped.size() >= 2 && unescaped.front() == '"' && unescaped.back() == '"') {
        for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
            if (unescaped[i] == '\\' && i + 2 < unescaped.size())
                ++i;
            argument += unescaped[i];
        }
    } else {
        argument = unescaped;
    }
    if (desktopExecArgument(argument) != quoted)
        return std::nullopt;
    return argument;
}

std::optional<std::string> CommandQuoting::fromShellArgument(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'')
        return std::nullopt;
    std::string argument;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted.substr(i, 4) == "'\\''") {
            argument += '\'';
            i += 3;
        } else {
            argument += quoted[i];
        }
    }
    if (shellArgument(argument) != quoted)
        return std::nullopt;
    return argument;
}

std::string CommandQuoting::menuCommand(std::string_view quotedProgram, std::uint32_t offset) {
    return std::string(quotedProgram) + " invoke " + std::to_string(offset) + " %F";
}

std::optional<CommandQuoting::MenuCommand> CommandQuoting::parseMenuCommand(std::string_view command,
                                                                           bool desktop) {
    constexpr std::string_view kInvoke = " invoke ";
    constexpr std::string_view kFiles = " %F";
    if (!command.ends_with(kFiles))
        return std::nullopt;
    command.remove_suffix(kFiles.size());
    const std::size_t at = command.rfind(kInvoke);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = command.substr(at + kInvoke.size());
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::string_view quoted = command.substr(0, at);
    std::optional<std::string> program = desktop ? fromDesktopExecArgument(quoted) : fromShellArgument(quoted);
    if (!program)
        return std::nullopt;
    MenuCommand parsed;
    parsed.program = std::move(*program);
    parsed.offset = static_cast<std::uint32_t>(std::stoul(std::string(digits)));
    return parsed;
}

} // namespace hosts
