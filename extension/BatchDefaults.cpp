/*
 * Seeds a batch job with the stored option values of its operation, using the same option models
 * as the dialogs. The caller must set job.operation first, since it alone decides which model is
 * loaded.
 */
#include "extension/BatchDefaults.h"

#include "dialogs/models/ConvertOptions.h"
#include "dialogs/models/ResizeOptions.h"
#include "dialogs/models/RotateOptions.h"

namespace extension {

namespace {

// Loads the operation's dialog values (stored, else first-run) into the job.
template <class Options>
void load(engine::BatchJob& job) {
    Options options;
    options.load();
    options.applyTo(job);
}

} // namespace

void loadDialogDefaults(engine::BatchJob& job) {
    switch (job.operation) {
    case engine::OperationKind::Resize:
        load<dialogs::ResizeOptions>(job);
        break;
    case engine::OperationKind::Rotate:
        load<dialogs::RotateOptions>(job);
        break;
    case engine::OperationKind::Convert:
        load<dialogs::ConvertOptions>(job);
        break;
    // Other operations leave the job's options as they came.
    default:
        break;
    }
}

} // namespace extension
