#include "engine/BatchRunner.h"

#include "engine/OutputClaims.h"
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
        // Each line added is CR LF, the file that was to be written, " : "
        // and the writer's text; a failed rename adds its old path alone.
        const std::string added = job.errorLog.substr(logBefore);
        const std::string entry = job.pictures[index] + " : ";
        for (std::size_t start = 0; start < added.size();) {
            std::size_t end = added.find("\r\n", start);
            if (end == std::string::npos)
                end = added.size();
            const std::string line = added.substr(start, end - start);
            start = end + 2;
            if (line.empty())
                continue;
            std::size_t split = line.starts_with(entry) ? entry.size() - 3 : line.find(" : ");
            if (split == std::string::npos)
                split = line.size();
            if (note.result.empty())
                note.result = line.substr(0, split);
            if (split + 3 <= line.size())
                note.detail += (note.detail.empty() ? "" : "; ") + line.substr(split + 3);
        }
        // Without a text of its own the failure was told in a message.
        note.reason = note.detail.empty() ? SkipReason::Refused : SkipReason::WriteFailed;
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
        return settings::formatMessage(settings::LoadLocalizedString(strings::kReasonWriteFailed),
                                       {note.result, note.detail});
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
        if (cancel && cancel->requested()) {
            // The rest stay exactly as they are, entries included.
            for (std::size_t rest = i; rest < count; ++rest)
                job.skipNotes.push_back({job.pictures[rest], SkipReason::NotReached, {}, {}});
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
