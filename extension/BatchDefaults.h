#pragma once
// The option values an operation's dialog would show: the stored settings,
// or the dialog's first-run state when there are none.

#include "engine/BatchJob.h"

namespace extension {

/// Fills the options of job.operation as its dialog would show them.
void loadDialogDefaults(engine::BatchJob& job);

} // namespace extension
