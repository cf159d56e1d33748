#pragma once
// The one table of `quorvix batch`: its operations and every option, with
// the text --help and the manual page show for it and how its value sets
// the batch. The parser, --help and the manual page all read this table, so
// they cannot disagree.

#include "engine/OperationKind.h"
#include "extension/batch/BatchSettings.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace extension::batch {

/// Operations as a bit set: bit k is OperationKind k.
using OperationSet = unsigned;
constexpr OperationSet operationBit(engine::OperationKind kind) {
    return 1u << static_cast<unsigned>(kind);
}

/// The operations that encode pictures anew.
inline constexpr OperationSet kReencodingOperations =
    operationBit(engine::OperationKind::Resize) | operationBit(engine::OperationKind::Rotate) |
    operationBit(engine::OperationKind::Convert) | operationBit(engine::OperationKind::Effects) |
    operationBit(engine::OperationKind::CaptionFrame) | operationBit(engine::OperationKind::Crop);
/// The operations that write pictures: all but rename.
inline constexpr OperationSet kWritingOperations =
    kReencodingOperations | operationBit(engine::OperationKind::Strip);
inline constexpr OperationSet kAllOperations =
    kWritingOperations | operationBit(engine::OperationKind::Rename);

enum class OptionGroup {
    Operation, ///< options of one operation
    Output,    ///< where and how results are written
    General,   ///< how the command runs
};

struct BatchOption {
    std::string_view name;     ///< long name without "--"
    char shortName;            ///< 0 when the option has no short form
    std::string_view argument; ///< what the value looks like ("N", "on|off"); empty for a switch
    OperationSet operations;   ///< where the option may be given
    OptionGroup group;
    std::string_view help; ///< one sentence or two, for --help and the manual page
    /// Sets `value` into `settings` (a switch gets ""); false when the value
    /// is not one of the allowed ones.
    bool (*apply)(std::string_view value, BatchSettings& settings);
    /// The value the option stands at in `settings`, in the option's own
    /// syntax, for "(default: ...)" in the help; nullptr when there is
    /// nothing useful to show.
    std::string (*shown)(const BatchSettings& settings);

    bool takesValue() const { return !argument.empty(); }
    bool appliesTo(engine::OperationKind kind) const { return (operations & operationBit(kind)) != 0; }
};

struct BatchOperation {
    engine::OperationKind kind;
    std::string_view name;        ///< as typed after "batch"
    std::string_view summary;     ///< one line for the list of operations
    std::string_view description; ///< a paragraph for the operation's own help
    std::string_view example;     ///< one command line, after "quorvix batch "
    std::string_view exampleNote; ///< what the example does
};

/// Every option, in the order the help lists them.
std::span<const BatchOption> batchOptions();
/// The operations, in the order the help lists them.
std::span<const BatchOperation> batchOperations();

/// The option named `name` (without "--"), exactly or by an unambiguous
/// beginning among the options of `kind` (all options without one), as GNU
/// tools accept. `ambiguous` is set when several options begin so.
const BatchOption* findLongOption(std::string_view name, const engine::OperationKind* kind, bool& ambiguous);
/// The option with the short form `c`, or nullptr.
const BatchOption* findShortOption(char c);
/// The operation named `name`, or nullptr.
const BatchOperation* findOperation(std::string_view name);
const BatchOperation& operationInfo(engine::OperationKind kind);
/// "resize, rotate and convert": the operations of a set, for messages.
std::string operationNames(OperationSet set);

/// What a shell offers for an option's value: the words it may be (each
/// value by its first name) and whether files or folders go there.
struct ValueCompletion {
    std::vector<std::string_view> words;
    enum class Files { None, Any, Folders } files = Files::None;
};
ValueCompletion valueCompletion(const BatchOption& option);

/// The caption font sizes --size accepts, in pixels.
std::span<const int> captionFontSizes();

/// "#RRGGBB" for a colour 0x00BBGGRR.
std::string colourText(std::uint32_t colour);

} // namespace extension::batch
