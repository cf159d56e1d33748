#pragma once
// The values options left out take: the operation dialog's first-run state,
// or, with --stored, what the dialog would show from the stored settings.

#include "extension/batch/BatchSettings.h"

namespace extension::batch {

/// Sets the job and the rename choices of settings.job.operation to the
/// operation dialog's first-run values. The destination is the default
/// output folder, named but not created.
void loadFirstRunValues(BatchSettings& settings);

/// Sets them to the values the operation's dialog would show now: the
/// stored settings, or the first-run values where none are stored.
void loadStoredValues(BatchSettings& settings);

} // namespace extension::batch
