#pragma once
// Runs a job's operation over its pictures and forms the summary. Knows no
// window: the progress display and the processor are handed in.

#include "engine/BatchCancel.h"
#include "engine/BatchJob.h"
#include "engine/PictureProcessor.h"
#include "engine/ProgressView.h"

#include <string>
#include <vector>

namespace engine {

/// One picture the summary's details list: its path and why it was not
/// processed, or what the user should know about it (PictureNotice).
struct SkipDetail {
    std::string picture;
    std::string reason;
    bool processed = false; ///< a notice on a picture that was processed
};

/// What the summary shows after a run.
struct BatchSummary {
    std::string message;           ///< "%d picture(s) processed successfully, %d skipped", filled
    std::string destinationFolder; ///< the first picture's folder, "" when none
    OperationKind operation = OperationKind::Resize;
    std::string errorLog; ///< empty, or the general explanation of skips
    /// Lines under the message: pictures left as they were by the
    /// operation's rule, pictures a cancelled run never reached. May be empty.
    std::string notes;
    /// The failed writes' lines as the run collected them, before they were
    /// reduced to the general explanation.
    std::string rawErrorLog;
    /// Every picture not processed, in list order, then the notices.
    std::vector<SkipDetail> details;
};

class BatchRunner {
public:
    /// Processes every picture in list order (Rename walks pictures and new
    /// names together and steps the progress once, at the end), counting
    /// processed and skipped pictures into the job and noting why each
    /// skipped picture was skipped. When `cancel` is requested, stops before
    /// the next picture and counts the rest as not processed.
    ///
    /// Up to `workers` pictures (0: defaultWorkers()) are worked on at once
    /// when the processor allows it (not for Rename); whatever the number,
    /// the progress calls, message boxes, files, list entries, error log and
    /// counts are those of a run one picture at a time, in the same order.
    /// Progress and messages come on the calling thread.
    static void run(BatchJob& job, PictureProcessor& processor, ProgressView& progress,
                    const BatchCancel* cancel = nullptr, int workers = 0);

    /// One worker per core.
    static int defaultWorkers();

    /// The summary of a finished job.
    static BatchSummary summarize(const BatchJob& job);
};

} // namespace engine
