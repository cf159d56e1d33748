#pragma once
// What a host passes to a context-menu handler when the user picks a
// command: the verb, either the command's offset from the first identifier
// the host gave, or a command name.

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

struct CommandInfo {
    std::variant<std::uint32_t, std::string> verb;

    static CommandInfo fromOffset(std::uint32_t offset) { return CommandInfo{offset}; }
    static CommandInfo fromName(std::string name) { return CommandInfo{std::move(name)}; }

    /// True when the verb is a command name rather than an offset.
    bool isNamed() const { return std::holds_alternative<std::string>(verb); }
};

} // namespace platform
