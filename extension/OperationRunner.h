#pragma once
// The two halves of a picture command that need the operation's own dialog
// and processor: asking for the options, and running the batch in the
// progress window. The dispatcher calls them in that order.

#include "engine/BatchJob.h"

namespace extension {

class OperationRunner {
public:
    virtual ~OperationRunner() = default;
    /// Shows the options dialog of job.operation over job.pictures, modally.
    /// On OK copies the choices into `job` (and may change job.pictures or
    /// fill job.newNames) and returns true; false when the user cancelled or
    /// the operation cannot run in this build.
    virtual bool showOptions(engine::BatchJob& job) = 0;
    /// Runs `job` in the progress window with its summary and any chained
    /// operations; returns when all of that is finished.
    virtual void runBatch(const engine::BatchJob& job) = 0;
    /// Runs `job` as runBatch does and leaves in it the state the run ended
    /// with (result paths in job.pictures, leaveUnchanged), for callers that
    /// report results. By default the job stays as it was given.
    virtual void runBatchAndReport(engine::BatchJob& job) { runBatch(job); }
};

} // namespace extension
