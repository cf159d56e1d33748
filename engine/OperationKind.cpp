/*
 * Translates between the batch operations and the names the command line uses, with one table read
 * in both directions so that the two functions cannot disagree.
 */
#include "engine/OperationKind.h"

#include <array>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::pair<OperationKind, std::string_view>, 8> kNames{{
    {OperationKind::Rotate, "rotate"},
    {OperationKind::Resize, "resize"},
    {OperationKind::CaptionFrame, "caption"},
    {OperationKind::Effects, "effects"},
    {OperationKind::Rename, "rename"},
    {OperationKind::Convert, "convert"},
    {OperationKind::Crop, "crop"},
    {OperationKind::Strip, "strip"},
}};

} // namespace

std::string_view commandName(OperationKind kind) {
    for (const auto& [k, name] : kNames)
        if (k == kind)
            return name;
    // A kind cast from a number outside the table, such as 8, ends here with an empty name.
    return {};
}

std::optional<OperationKind> operationFromCommandName(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name)
            return k;
    return std::nullopt;
}

} // namespace engine
