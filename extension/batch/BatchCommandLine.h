#pragma once
// Reads the arguments after "batch" the way GNU tools read theirs: options
// anywhere before "--", "--opt=value" and "--opt value", unambiguous
// beginnings of long options, bundled short options ("-qr", "-j4"). The
// first argument that is not an option names the operation; the others are
// the files. Values are checked here, so a wrong one is a usage error before
// anything is read or written.

#include "extension/batch/BatchOptions.h"

#include <string>
#include <vector>

namespace extension::batch {

struct BatchCommandLine {
    enum class Outcome { Run, Help, Version, UsageError };

    struct Assignment {
        const BatchOption* option;
        std::string value;
    };

    Outcome outcome = Outcome::UsageError;
    /// The operation, when one was named (Help may have none).
    const BatchOperation* operation = nullptr;
    /// The switches as given (help, quiet, stored, ...).
    BatchFlags flags;
    /// Every option in command-line order, switches included.
    std::vector<Assignment> assignments;
    std::vector<std::string> files;
    /// What is wrong, for UsageError: one line naming the option and, for a
    /// wrong value, the values allowed.
    std::string error;

    static BatchCommandLine parse(const std::vector<std::string>& args);

    /// Sets every option into `settings`, in command-line order, over the
    /// values already there.
    void applyTo(BatchSettings& settings) const;
};

/// What a wrong value of `option` should have been, for the message.
std::string allowedValues(const BatchOption& option);

} // namespace extension::batch
