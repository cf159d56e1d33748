#include "engine/BatchRunner.h"

#include "engine/OutputClaims.h"
#include "engine/OutputNaming.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>

namespace engine {

void BatchRunner::run(BatchJob& job, PictureProcessor& processor, ProgressView& progress) {
    // Each file once, however often it was listed; what a killed run left
    // in the destination folders gone; and no picture written over another.
    dropRepeatedPictures(job);
    sweepOutputFolders(job);
    OutputClaims claims(job);
    const OutputClaims::Activation activeClaims(claims);

    const bool rename = job.operation == OperationKind::Rename;
    const std::size_t count = rename ? std::min(job.pictures.size(), job.newNames.size()) : job.pictures.size();
    progress.begin(static_cast<int>(job.pictures.size()));
    for (std::size_t i = 0; i < count; ++i) {
        job.position = i;
        job.leaveUnchanged = false;
        if (processor.processPicture(job, i))
            ++job.processedCount;
        else
            ++job.skippedCount;
        if (!rename)
            progress.step();
    }
    if (rename && count > 0)
        progress.step();
}

BatchSummary BatchRunner::summarize(const BatchJob& job) {
    BatchSummary s;
    s.operation = job.operation;
    s.destinationFolder = job.pictures.empty() ? std::string() : folderOf(job.pictures.front());
    s.message = settings::formatMessage(settings::LoadLocalizedString(settings::strings::kSummaryMessage),
                                        job.processedCount, job.skippedCount);
    // The collected lines are for developers; the user gets the general explanation.
    if (!job.errorLog.empty())
        s.errorLog = settings::LoadLocalizedString(settings::strings::kSkipReasons);
    return s;
}

} // namespace engine
