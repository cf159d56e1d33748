#pragma once
// What the "Remove personal data" dialog holds: what goes and the output
// options, read from the settings root when the dialog opens, written back
// on OK and copied into a Strip job.

#include "dialogs/models/OutputOptions.h"

#include <cstdint>

namespace dialogs {

struct StripOptions {
    /// imaging::StripLevel of the chosen radio: 1 location, 2 camera and
    /// owner (with the location), 3 everything but orientation and profile.
    int level = 2;
    OutputOptions output;

    StripOptions();
    /// Reads "PersonalDataChoice" and the shared output options. Without a
    /// settings root returns false and keeps the first-run state: camera and
    /// owner, the default output folder, names with "_clean".
    bool load();
    /// Writes the values the dialog stores on OK; false when the settings
    /// root could not be opened for writing.
    bool store() const;
    void applyTo(engine::BatchJob& job) const;

    /// A stored number that is no level of the dialog selects the first-run one.
    static int levelFromStored(std::uint32_t stored);
};

} // namespace dialogs
