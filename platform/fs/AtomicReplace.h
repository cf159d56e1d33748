#pragma once
// Replacing a file so that a failure never damages what was at its path, and
// without bypassing what the user set:
// - the new content goes to a temporary file in the target's folder (an
//   unnamed one where the file system allows, else a short hidden name, so a
//   target name of any legal length can be written), which is renamed over
//   the target only when everything was written. When it replaces a file,
//   it is synced first and the folder after the rename, so a crash leaves
//   the old file or the new one; a new file is not synced (a crash loses
//   nothing that was there, and a batch's results do not wait for the disk);
// - a target the user may not write (checked with the effective ids, as the
//   kernel checks an open) is refused, and so is anything but an ordinary file;
// - a symbolic link is written through: the file it points to is replaced
//   (created when the link dangles), the link itself stays as it is;
// - the replaced file keeps its mode, and its owner and group where the user
//   may set them (set-id bits are dropped when the owner cannot be kept).
// Writes can be made to create files only (see CreateOnlyScope): then a path
// where something exists is refused, and the final rename refuses atomically
// a file that another process put there meanwhile.
// Named temporary files are removed when SIGINT or SIGTERM ends the process
// (see TemporaryFiles), and sweepStaleTemporaries() removes the ones a killed
// process left behind.

#include "platform/fs/UniqueFd.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace platform {

enum class ReplaceError {
    None,
    WriteProtected, ///< the target exists and the user may not write it
    NotAFile,       ///< the target is a folder, FIFO, device or socket
    LinkLoop,       ///< symbolic links that never end in a file
    CannotCreate,   ///< the folder takes no new file (missing, read-only, full)
    WriteFailed,    ///< writing, syncing or renaming failed
    Exists,         ///< creating only, and something is at the path already
};

/// A short English description for diagnostics.
const char* describe(ReplaceError error);

struct ReplaceOptions {
    /// Mode of a file that did not exist; the umask applies.
    mode_t createMode = 0666;
    /// Secrets: the result is 0600 whatever the old file's mode and the umask.
    bool privateFile = false;
};

class AtomicReplace {
public:
    /// Prepares to replace `path`: follows links, checks the target and
    /// creates the temporary file. Check ok() or error() afterwards.
    explicit AtomicReplace(const std::string& path, ReplaceOptions options = {});
    /// Removes the temporary file unless commit() succeeded.
    ~AtomicReplace();
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    bool ok() const { return fd_.valid() && error_ == ReplaceError::None; }
    ReplaceError error() const { return error_; }
    /// The errno of the system call that failed first (EROFS, ENOSPC,
    /// EACCES, ...); 0 when none did or the failure is no system call's.
    int systemError() const { return systemError_; }
    /// The file that will be replaced: `path` with its links followed.
    const std::string& target() const { return target_; }

    /// Appends bytes; false (and the replacement is failed) on any error.
    bool write(std::span<const std::uint8_t> bytes);
    /// The temporary file's descriptor, for libraries that write through it;
    /// call fail() when they fail.
    int fd() const { return fd_.get(); }
    void fail();
    /// Bytes written through write() so far.
    std::uint64_t size() const { return written_; }

    /// Gives the file the old file's mode and owner, syncs it when it
    /// replaces one, and puts it in place. False leaves the target as it was
    /// (error() says why).
    bool commit();

    /// Syncs the file at `path` and its folder: for a caller about to remove
    /// the original that a new file stands in for. False when it could not.
    static bool makeDurable(const std::string& path);

    /// Removes temporary files of ours in `folder` that a killed process left:
    /// hidden names of our making, ordinary files of the calling user, not
    /// changed for `minimumAgeSeconds`. Returns how many were removed.
    static int sweepStaleTemporaries(const std::string& folder, int minimumAgeSeconds = 60);
    /// True for names our temporary files carry (also those of older versions).
    static bool isTemporaryName(const std::string& name);

    /// While one lives, replacements made on its thread create files only.
    class CreateOnlyScope {
    public:
        explicit CreateOnlyScope(bool createOnly = true);
        ~CreateOnlyScope();
        CreateOnlyScope(const CreateOnlyScope&) = delete;
        CreateOnlyScope& operator=(const CreateOnlyScope&) = delete;

    private:
        bool previous_;
    };

    /// Tests only: false forces named temporary files even where unnamed ones
    /// work, so a test can watch them.
    static void allowUnnamedTemporaries(bool allow);

private:
    bool createNamed(mode_t mode);
    bool linkUnnamed();
    /// `replacing` tells whether a file is there to be replaced.
    bool keepOwnerAndMode(bool& replacing);
    /// Records the first failure with the errno of the call that caused it
    /// (`systemError`, errno when left out).
    void setError(ReplaceError error, int systemError);
    void setError(ReplaceError error) { setError(error, errno); }

    std::string target_;
    std::string folder_;
    std::string tempPath_; ///< empty while the temporary file has no name
    UniqueFd fd_;
    ReplaceOptions options_;
    ReplaceError error_ = ReplaceError::None;
    int systemError_ = 0;
    int registrySlot_ = -1;
    bool committed_ = false;
    bool createOnly_ = false;
    std::uint64_t written_ = 0;
};

} // namespace platform
