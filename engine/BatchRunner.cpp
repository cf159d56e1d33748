#include "engine/BatchRunner.h"

#include "engine/OutputClaims.h"
#include "engine/OutputNaming.h"
#include "engine/PictureOrder.h"
#include "imaging/MemoryBudget.h"
#include "imaging/ParallelFor.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <thread>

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

// A cancelled run: the pictures from `first` on were never reached and stay
// exactly as they are, entries included.
void markNotReached(BatchJob& job, std::size_t first, std::size_t count) {
    for (std::size_t rest = first; rest < count; ++rest)
        job.skipNotes.push_back({job.pictures[rest], SkipReason::NotReached, {}, {}});
    job.notProcessedCount = static_cast<int>(count - first);
}

// One picture's result as a worker leaves it, merged into the job in order.
struct Outcome {
    bool processed = false;
    std::string entry;    ///< the picture's list entry afterwards
    std::string errorLog; ///< lines the picture added
    std::vector<PictureNotice> notices;
    bool leaveUnchanged = false;
    SkipNote note;
    std::exception_ptr error;
};

// Several pictures at once: workers take pictures in list order, each on its
// own copy of the job, and the batch's thread hands out turns in list order,
// merges each picture's outcome when it is done, and runs the message boxes
// the picture in turn asks for. See engine/PictureOrder.h.
class ParallelRun {
public:
    ParallelRun(BatchJob& job, PictureProcessor& processor, const OutputClaims& claims, std::size_t count,
                int workers)
        : job_(job), processor_(processor), claims_(claims), count_(count), workers_(workers),
          window_(static_cast<std::size_t>(workers) * 2), outcomes_(count), late_(count) {
        // A picture missing when the run starts may be made by an earlier
        // picture's write: it starts only in its turn.
        for (std::size_t i = 0; i < count; ++i) {
            struct stat st {};
            late_[i] = ::stat(job.pictures[i].c_str(), &st) != 0;
        }
    }

    ~ParallelRun() { stop(); }

    /// False when no worker could be started.
    bool start() {
        // The copies are made here, before the batch's thread changes the job.
        try {
            locals_.reserve(static_cast<std::size_t>(workers_));
            for (int w = 0; w < workers_; ++w)
                locals_.push_back(job_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (BatchJob& local : locals_) {
            try {
                threads_.emplace_back([this, &local] { work(local); });
            } catch (...) {
                break; // fewer workers; the ones running do all pictures
            }
        }
        return !threads_.empty();
    }

    void run(ProgressView& progress, const BatchCancel* cancel) {
        for (std::size_t i = 0; i < count_; ++i) {
            if (cancel && cancel->requested()) {
                stop();
                markNotReached(job_, i, count_);
                return;
            }
            job_.position = i;
            job_.leaveUnchanged = false;
            progress.working(i, job_.pictures[i]);
            Outcome outcome = awaitOutcome(i);
            if (outcome.error) {
                stop();
                std::rethrow_exception(outcome.error);
            }
            job_.pictures[i] = std::move(outcome.entry);
            job_.errorLog += outcome.errorLog;
            job_.notices.insert(job_.notices.end(), outcome.notices.begin(), outcome.notices.end());
            job_.leaveUnchanged = outcome.leaveUnchanged;
            if (outcome.processed) {
                ++job_.processedCount;
            } else {
                ++job_.skippedCount;
                job_.skipNotes.push_back(std::move(outcome.note));
            }
            progress.step();
        }
        stop();
    }

private:
    class WorkerGate final : public PictureOrderGate {
    public:
        explicit WorkerGate(ParallelRun& run) : run_(run) {}
        void wait() override {
            if (holds_)
                return;
            std::unique_lock lock(run_.mutex_);
            run_.changed_.wait(lock,
                               [this] { return run_.stopped_ || run_.turn_ == picture_ || mustLetGo(); });
            if (run_.turn_ != picture_)
                throw PictureAbandoned{};
            holds_ = true;
        }
        bool holds() const override { return holds_; }
        void onBatchThread(const std::function<void()>& work) override {
            std::unique_lock lock(run_.mutex_);
            run_.request_ = &work;
            run_.requestError_ = nullptr;
            run_.changed_.notify_all();
            run_.changed_.wait(lock, [this] { return run_.request_ == nullptr; });
            if (run_.requestError_)
                std::rethrow_exception(run_.requestError_);
        }
        void startPicture(std::size_t picture, const imaging::MemoryBudget::Account* account) {
            picture_ = picture;
            holds_ = false;
            account_ = account;
        }

    private:
        // The picture in turn waits for memory that this one, waiting for
        // its own turn, holds: this one lets go and starts again later.
        bool mustLetGo() const {
            return account_ && account_->reserved() > 0 && imaging::MemoryBudget::waiting(run_.turn_);
        }

        ParallelRun& run_;
        std::size_t picture_ = 0;
        bool holds_ = false;
        const imaging::MemoryBudget::Account* account_ = nullptr;
    };

    // The batch's thread: waits for picture i, running what it asks for meanwhile.
    Outcome awaitOutcome(std::size_t i) {
        std::unique_lock lock(mutex_);
        turn_ = i;
        changed_.notify_all();
        for (;;) {
            changed_.wait(lock, [&] { return outcomes_[i].has_value() || request_ != nullptr; });
            if (request_) {
                const std::function<void()>* request = request_;
                lock.unlock();
                std::exception_ptr error;
                try {
                    (*request)();
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                requestError_ = error;
                request_ = nullptr;
                changed_.notify_all();
                continue;
            }
            Outcome outcome = std::move(*outcomes_[i]);
            outcomes_[i].reset();
            merged_ = i + 1;
            changed_.notify_all();
            return outcome;
        }
    }

    // Ends the run: workers finish or drop what they hold (nothing visible
    // happened to a picture before its turn) and are joined.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            turn_ = SIZE_MAX;
            changed_.notify_all();
        }
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
        threads_.clear();
    }

    void work(BatchJob& local) {
        // Pictures already keep every core busy; pixel loops inside one stay on its worker.
        const imaging::ScopedThreadLimit oneThread(1);
        OutputClaims claims(claims_, local);
        const OutputClaims::Activation activeClaims(claims);
        WorkerGate gate(*this);
        const ScopedPictureOrderGate activeGate(gate);
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < merged_ + window_; });
                if (stopped_ || next_ >= count_)
                    return;
                i = next_++;
            }
            const std::string entry = local.pictures[i];
            std::optional<Outcome> outcome;
            while (!outcome) {
                try {
                    const imaging::MemoryBudget::Account account(i);
                    gate.startPicture(i, &account);
                    if (late_[i])
                        gate.wait();
                    outcome = processOne(local, i);
                } catch (const PictureAbandoned&) {
                    const std::lock_guard lock(mutex_);
                    if (stopped_)
                        return;
                    // Let go for an earlier picture's memory: nothing of
                    // this one was visible yet, so it simply starts again.
                    local.pictures[i] = entry;
                } catch (...) {
                    outcome.emplace();
                    outcome->error = std::current_exception();
                }
                gate.startPicture(i, nullptr);
            }
            const std::lock_guard lock(mutex_);
            outcomes_[i] = std::move(*outcome);
            changed_.notify_all();
        }
    }

    Outcome processOne(BatchJob& local, std::size_t i) {
        local.position = i;
        local.leaveUnchanged = false;
        local.errorLog.clear();
        local.notices.clear();
        const std::string picture = local.pictures[i];
        const std::size_t copiesBefore = unchangedCopiesOnThisThread();
        Outcome outcome;
        outcome.processed = processor_.processPicture(local, i);
        if (!outcome.processed)
            outcome.note = skipNoteFor(local, i, picture, 0, copiesBefore);
        outcome.entry = local.pictures[i];
        outcome.errorLog = std::move(local.errorLog);
        outcome.notices = std::move(local.notices);
        outcome.leaveUnchanged = local.leaveUnchanged;
        return outcome;
    }

    BatchJob& job_;
    PictureProcessor& processor_;
    const OutputClaims& claims_;
    const std::size_t count_;
    const int workers_;
    const std::size_t window_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;   ///< the next picture a worker takes
    std::size_t merged_ = 0; ///< pictures merged into the job so far
    std::size_t turn_ = 0;   ///< the picture that may act visibly
    bool stopped_ = false;
    std::vector<std::optional<Outcome>> outcomes_;
    std::vector<bool> late_;
    const std::function<void()>* request_ = nullptr;
    std::exception_ptr requestError_;
    std::vector<BatchJob> locals_; ///< one copy of the job per worker
    std::vector<std::thread> threads_;
    // Wakes the workers waiting for their turn when a picture waits for memory.
    imaging::MemoryBudget::WaitWatch memoryWatch_{[this] {
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
    }};
};

} // namespace

int BatchRunner::defaultWorkers() {
    return imaging::defaultThreadCount();
}

void BatchRunner::run(BatchJob& job, PictureProcessor& processor, ProgressView& progress,
                      const BatchCancel* cancel, int workers) {
    // Each file once, however often it was listed; what a killed run left
    // in the destination folders gone; and no picture written over another.
    dropRepeatedPictures(job);
    sweepOutputFolders(job);
    OutputClaims claims(job);
    const OutputClaims::Activation activeClaims(claims);

    const bool rename = job.operation == OperationKind::Rename;
    const std::size_t count =
        rename ? std::min(job.pictures.size(), job.newNames.size()) : job.pictures.size();
    progress.begin(static_cast<int>(job.pictures.size()));

    if (workers <= 0)
        workers = defaultWorkers();
    workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workers), count));
    if (!rename && workers > 1 && processor.concurrent(job)) {
        ParallelRun parallel(job, processor, claims, count, workers);
        if (parallel.start()) {
            parallel.run(progress, cancel);
            return;
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (cancel && cancel->requested()) {
            markNotReached(job, i, count);
            break;
        }
        job.position = i;
        job.leaveUnchanged = false;
        const std::string picture = job.pictures[i];
        progress.working(i, picture);
        const std::size_t logBefore = job.errorLog.size();
        const std::size_t copiesBefore = unchangedCopiesOnThisThread();
        const imaging::MemoryBudget::Account account(i);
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
    const auto leftAsItIs = std::count_if(job.skipNotes.begin(), job.skipNotes.end(), [](const SkipNote& n) {
        return n.reason == SkipReason::LeftAsItIs;
    });
    // "Skipped" reads as a failure; pictures that were only left as they
    // were by the operation's rule are called that.
    const bool onlyLeftAsTheyWere =
        leftAsItIs > 0 && leftAsItIs == job.skippedCount && job.notProcessedCount == 0;
    s.message = settings::formatMessage(
        settings::LoadLocalizedString(onlyLeftAsTheyWere ? strings::kSummaryMessageLeftAsItWas
                                                         : strings::kSummaryMessage),
        job.processedCount, job.skippedCount);
    // The collected lines are for developers; the user gets the general explanation.
    if (!job.errorLog.empty())
        s.errorLog = settings::LoadLocalizedString(strings::kSkipReasons);
    s.rawErrorLog = job.errorLog;

    std::vector<std::string> lines;
    if (leftAsItIs > 0)
        lines.push_back(countLine(leftAsItIsLine(job.operation), static_cast<int>(leftAsItIs)));
    if (job.notProcessedCount > 0)
        lines.push_back(countLine(strings::kSummaryNotReached, job.notProcessedCount));
    if (!job.notices.empty())
        lines.push_back(countLine(strings::kSummaryNotTrashed, static_cast<int>(job.notices.size())));
    for (const std::string& line : lines)
        s.notes += (s.notes.empty() ? "" : "\n") + line;

    for (const SkipNote& note : job.skipNotes)
        s.details.push_back({note.picture, reasonText(note, job.operation)});
    for (const PictureNotice& notice : job.notices)
        s.details.push_back({notice.picture, notice.text, true});
    return s;
}

} // namespace engine
