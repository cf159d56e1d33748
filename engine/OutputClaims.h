#pragma once
// Keeps the pictures of one batch safe from each other's writes: no picture
// is written over a file that is another picture of the batch, or over a
// file another picture of the batch has already produced. Files are told
// apart by device and inode, so another spelling of a path, a link or a
// case-insensitive file system does not hide a clash.
//
// The runner makes one for each batch and activates it on its thread; every
// write of the engine (CFileManager's writers, unchanged copies, the lossless
// rotation) asks the active claims first, so each processor is covered
// without doing anything itself. A refused picture is left as it is.
// A run that works on several pictures at once gives each worker a view on
// the same claims bound to the worker's copy of the job; every question waits
// for the asking picture's turn, so clashes are decided in picture order.
// A job with noClobber also has no write go over a file that exists, and
// makes the writes on the claims' thread create files only (an atomic
// no-replace rename), so another process's file that appears meanwhile is
// not replaced either.

#include "engine/BatchJob.h"
#include "platform/fs/AtomicReplace.h"

#include <map>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

/// Removes every entry of job.pictures that names a file listed before it
/// (same device and inode), and the matching entry of job.newNames, so each
/// file is processed once. Paths that do not exist are all kept.
void dropRepeatedPictures(BatchJob& job);

/// Removes the temporary files a killed run left in the folders this job
/// writes to (the custom folder and the pictures' folders).
void sweepOutputFolders(const BatchJob& job);

/// What the claims saw of the writes of one picture, for reports that say
/// what a run replaced or refused.
struct ClaimNote {
    enum class Refusal {
        None,
        OtherPicture,  ///< the target is another picture of the batch
        WrittenBefore, ///< the target is another picture's result
        Exists,        ///< noClobber: the target exists
    };
    /// A file that was there when a write of the picture was let go over
    /// it; "" when none.
    std::string replaced;
    Refusal refusal = Refusal::None;
    std::string refused;    ///< the target of the refused write
    std::string writtenFor; ///< WrittenBefore: the picture whose result the target is
    /// Size, as displayed, of the picture last written; 0 when not known
    /// (a file copied unchanged).
    int width = 0;
    int height = 0;
};

class OutputClaims {
public:
    /// Notes the identities of the job's pictures as they are now.
    explicit OutputClaims(BatchJob& job);
    /// The claims of `shared`, for pictures processed on `job` (a worker's copy).
    OutputClaims(const OutputClaims& shared, BatchJob& job);
    ~OutputClaims();
    OutputClaims(const OutputClaims&) = delete;
    OutputClaims& operator=(const OutputClaims&) = delete;

    /// Nothing when the picture at job.position may write `target`;
    /// otherwise the error-log text that says why not, naming the other
    /// file and the picture. The picture's entry then points at the picture
    /// itself again, as for any picture left as it is.
    std::optional<std::string> refuse(const std::string& target);
    /// Records that the picture at job.position produced `target`, a
    /// picture `width` x `height` as displayed (0 when not known).
    void wrote(const std::string& target, int width = 0, int height = 0);
    /// What was decided so far for the picture at job.position (reset when
    /// the position changes). Read on the thread that processes it.
    const ClaimNote& note();

    /// The claims of the batch running on this thread; nullptr outside a run.
    static OutputClaims* active();

    /// Makes `claims` the active ones for its lifetime (nested batches stack).
    class Activation {
    public:
        explicit Activation(OutputClaims& claims);
        ~Activation();
        Activation(const Activation&) = delete;
        Activation& operator=(const Activation&) = delete;

    private:
        OutputClaims* previous_;
        platform::AtomicReplace::CreateOnlyScope createOnly_;
    };

private:
    struct FileId {
        dev_t device;
        ino_t inode;
        auto operator<=>(const FileId&) const = default;
    };
    struct Shared {
        std::mutex mutex;
        std::vector<std::string> pictures;     ///< the entries as the run began
        std::map<FileId, std::size_t> listed;  ///< picture files, by index
        std::map<FileId, std::size_t> written; ///< results so far, by the index that wrote them
        bool noClobber = false;
    };
    static std::optional<FileId> idOf(const std::string& path);
    const std::string& currentPicture() const;

    ClaimNote& noteHere();

    std::shared_ptr<Shared> shared_;
    BatchJob& job_;
    ClaimNote note_;
    std::size_t notePosition_ = SIZE_MAX;
};

} // namespace engine
