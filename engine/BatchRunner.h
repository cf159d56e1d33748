#pragma once
// Runs a job's operation over its pictures and forms the summary. Knows no
// window: the progress display and the processor are handed in.

#include "engine/BatchJob.h"
#include "engine/PictureProcessor.h"
#include "engine/ProgressView.h"

#include <string>

namespace engine {

/// What the summary shows after a run.
struct BatchSummary {
    std::string message;           ///< "%d picture(s) processed successfully, %d skipped", filled
    std::string destinationFolder; ///< the first picture's folder, "" when none
    OperationKind operation = OperationKind::Resize;
    std::string errorLog;          ///< empty, or the general explanation of skips
};

class BatchRunner {
public:
    /// Processes every picture in list order (Rename walks pictures and new
    /// names together and steps the progress once, at the end), counting
    /// processed and skipped pictures into the job.
    static void run(BatchJob& job, PictureProcessor& processor, ProgressView& progress);

    /// The summary of a finished job.
    static BatchSummary summarize(const BatchJob& job);
};

} // namespace engine
