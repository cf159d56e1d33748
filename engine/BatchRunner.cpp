#include "engine/BatchRunner.h"

#include "engine/OutputNaming.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>

namespace engine {

namespace {

namespace strings = settings::strings;

// Why picture `index` (given as `picture`) was skipped, from what its
// processing left behind: lines added to the error log are a failed write;
// an unchanged copy is the operation's rule; anything else was refused with
// a message of its own.
SkipNote skipNoteFor(const BatchJob& job, std::size_t index, const std::string& picture,
                     std::size_t logBefore, std::size_t copiesBefore) {
    SkipNote note;
    note.picture = picture;
    if (job.errorLog.size() > logBefore) {
        note.reason = SkipReason::WriteFailed;
        std::string lines = job.errorLog.substr(logBefore);
        // Each line is CR LF, the result path, " : " and the writer's text.
        const std::string prefix = "\r\n" + job.pictures[index] + " : ";
        for (std::size_t at = 0; (at = lines.find(prefix, at)) != std::string::npos; at += 2)
            lines.replace(at, prefix.size(), "\r\n");
        std::size_t at = 0;
        while ((at = lines.find("\r\n", at)) != std::string::npos)
            lines.replace(at, 2, at == 0 ? "" : "; ");
        note.detail = lines == job.pictures[index] ? std::string() : lines;
    } else if (unchangedCopiesOnThisThread() > copiesBefore) {
        note.reason = SkipReason::LeftAsItIs;
    } else {
        note.reason = SkipReason::Refused;
    }
    return note;
}

strings::StringId leftAsItIsLine(OperationKind operation) {
    switch (operation) {
    case OperationKind::Resize:
        return strings::kSummaryNotEnlarged;
    case OperationKind::Rotate:
        return strings::kSummaryNoTurnNeeded;
    case OperationKind::Convert:
        return strings::kSummarySameFormat;
    default:
        return strings::kSummaryLeftAsItIs;
    }
}

std::string reasonText(const SkipNote& note, OperationKind operation) {
    switch (note.reason) {
    case SkipReason::WriteFailed:
        if (note.detail.empty())
            return settings::LoadLocalizedString(strings::kReasonRefused);
        return settings::formatMessage(settings::LoadLocalizedString(strings::kReasonWriteFailed),
                                       {note.detail});
    case SkipReason::LeftAsItIs:
        switch (operation) {
        case OperationKind::Resize:
            return settings::LoadLocalizedString(strings::kReasonNotEnlarged);
        case OperationKind::Rotate:
            return settings::LoadLocalizedString(strings::kReasonNoTurnNeeded);
        case OperationKind::Convert:
            return settings::LoadLocalizedString(strings::kReasonSameFormat);
        default:
            return settings::LoadLocalizedString(strings::kReasonLeftAsItIs);
        }
    case SkipReason::Refused:
        return settings::LoadLocalizedString(strings::kReasonRefused);
    case SkipReason::NotReached:
        return settings::LoadLocalizedString(strings::kReasonNotReached);
    }
    return {};
}

std::string countLine(strings::StringId pattern, int count) {
    return settings::formatMessage(settings::LoadLocalizedString(pattern), {std::to_string(count)});
}

} // namespace

void BatchRunner::run(BatchJob& job, PictureProcessor& processor, ProgressView& progress,
                      const BatchCancel* cancel) {
    const bool rename = job.operation == OperationKind::Rename;
    const std::size_t count = rename ? std::min(job.pictures.size(), job.newNames.size()) : job.pictures.size();
    progress.begin(static_cast<int>(job.pictures.size()));
    for (std::size_t i = 0; i < count; ++i) {
        if (cancel && cancel->requested()) {
            // The rest stay exactly as they are, entries included.
            for (std::size_t rest = i; rest < count; ++rest)
                job.skipNotes.push_back({job.pictures[rest], SkipReason::NotReached, {}});
            job.notProcessedCount = static_cast<int>(count - i);
            break;
        }
        job.position = i;
        job.leaveUnchanged = false;
        const std::string picture = job.pictures[i];
        progress.working(i, picture);
        const std::size_t logBefore = job.errorLog.size();
        const std::size_t copiesBefore = unchangedCopiesOnThisThread();
        if (processor.processPicture(job, i)) {
            ++job.processedCount;
        } else {
            ++job.skippedCount;
            job.skipNotes.push_back(skipNoteFor(job, i, picture, logBefore, copiesBefore));
        }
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
    s.message = settings::formatMessage(settings::LoadLocalizedString(strings::kSummaryMessage),
                                        job.processedCount, job.skippedCount);
    // The collected lines are for developers; the user gets the general explanation.
    if (!job.errorLog.empty())
        s.errorLog = settings::LoadLocalizedString(strings::kSkipReasons);
    s.rawErrorLog = job.errorLog;

    const auto leftAsItIs = std::count_if(job.skipNotes.begin(), job.skipNotes.end(), [](const SkipNote& n) {
        return n.reason == SkipReason::LeftAsItIs;
    });
    std::vector<std::string> lines;
    if (leftAsItIs > 0)
        lines.push_back(countLine(leftAsItIsLine(job.operation), static_cast<int>(leftAsItIs)));
    if (job.notProcessedCount > 0)
        lines.push_back(countLine(strings::kSummaryNotReached, job.notProcessedCount));
    for (const std::string& line : lines)
        s.notes += (s.notes.empty() ? "" : "\n") + line;

    for (const SkipNote& note : job.skipNotes)
        s.details.push_back({note.picture, reasonText(note, job.operation)});
    return s;
}

} // namespace engine
