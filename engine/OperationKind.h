#pragma once
// The batch operations, numbered as stored settings and the summary's
// next-operation list number them.

#include <optional>
#include <string_view>

namespace engine {

enum class OperationKind {
    Rotate = 0,
    Resize = 1,
    CaptionFrame = 2,
    Effects = 3,
    Rename = 4,
    Convert = 5,
    Crop = 6,
    /// Removing personal data: after the operations of old, which keep
    /// their numbers (the automation interface takes 0 to 6 only).
    Strip = 7
};

/// The name the batch command line uses ("rotate", "resize", ...).
std::string_view commandName(OperationKind kind);
/// The operation for a command-line name, or nullopt.
std::optional<OperationKind> operationFromCommandName(std::string_view name);

} // namespace engine
