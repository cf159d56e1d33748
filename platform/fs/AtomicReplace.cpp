/*
 * Replaces a file in one step: new content goes to a temporary file in the target's own folder,
 * which takes the target's name by a rename at commit, so until then the old file stays as it was.
 * The constructor resolves links, checks the target and opens the temporary, without a name where
 * possible. After the writes, commit() checks the target again, carries over owner and mode, names
 * the temporary if needed and renames it. Names are recorded with TemporaryFiles while in use, and
 * the first error is the one kept.
 */
#include "platform/fs/AtomicReplace.h"

#include "platform/fs/RenameNoReplace.h"
#include "platform/fs/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// isTemporaryName() matches the same prefix, suffix and random length, so changing one of them
// makes the sweep miss files left under the earlier pattern.
constexpr const char* kTempPrefix = ".lumetra-";
constexpr const char* kTempSuffix = ".tmp";
constexpr std::size_t kTempRandom = 8;
// Older versions named their temporary files "." + target name + this + 6 characters.
constexpr const char* kLegacyInfix = ".tmp-";
constexpr std::size_t kLegacyRandom = 6;
// As many links as the kernel follows before it gives up.
constexpr int kMaxLinks = 40;

// Read once by each constructor; objects already built keep the kind of temporary they opened.
std::atomic<bool> g_unnamedAllowed{true};
// Copied into createOnly_ by the constructor, so a scope governs the objects built inside it on
// this thread, even when they are committed after it has ended.
thread_local bool t_createOnly = false;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The caller must make sure that from + count does not pass the end of the string.
bool allNameChars(const std::string& s, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (!isNameChar(s[i]))
            return false;
    return true;
}

std::string randomName() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[kTempRandom] = {};
    // GRND_NONBLOCK makes the call fail instead of waiting when the system has no randomness ready
    // yet; the fallback then mixes process id, a counter and the time.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Names only need to differ, not to be secret: O_EXCL catches clashes.
        static std::atomic<unsigned> counter{0};
        unsigned v = static_cast<unsigned>(::getpid()) * 2654435761u ^ counter.fetch_add(1) ^
                     static_cast<unsigned>(std::time(nullptr));
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 1103515245u + 12345u;
        }
    }
    std::string name = kTempPrefix;
    // The size of kChars counts its NUL, so the divisor is 62: a byte of 200 picks index 14, the
    // letter "o".
    for (unsigned char b : bytes)
        name += kChars[b % (sizeof kChars - 1)];
    return name + kTempSuffix;
}

// "a.jpg" gives ".", "/a.jpg" gives "/" and "/x/a.jpg" gives "/x".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file `path` stands for once its links are followed; the last link may
// dangle (the file is then created where it points).
bool followLinks(const std::string& path, std::string& out, ReplaceError& error) {
    std::string current = path;
    // The bound is inclusive: 40 links take 40 rounds, and one more round finds the file behind
    // the last.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = current;
            return true;
        }
        // Some links, such as those in /proc, report size 0, hence PATH_MAX. The extra byte shows
        // truncation: a completely filled buffer means the link may be longer than was read, and
        // that counts as a failure.
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) {
            error = ReplaceError::WriteFailed;
            return false;
        }
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: "/x/a" pointing to "../b" becomes
        // "/x/../b".
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    error = ReplaceError::LinkLoop;
    return false;
}

// Blocks the terminating signals while a temporary name is created and
// recorded, so a signal never finds a name that is not recorded yet.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    // Puts the earlier mask back rather than unblocking both signals, so one that the caller had
    // already blocked stays blocked.
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t old_;
};

// TemporaryFiles::beginCreate() and endCreate() for one scope.
class CreationGuard {
public:
    CreationGuard() : allowed_(TemporaryFiles::beginCreate()) {}
    // endCreate() is called only to match a beginCreate() that returned true.
    ~CreationGuard() {
        if (allowed_)
            TemporaryFiles::endCreate();
    }
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;
    bool allowed() const { return allowed_; }

private:
    bool allowed_;
};

// linkUnnamed() reaches the open file through this folder; without it an unnamed temporary could
// never be given its name. The answer is found once and kept for the process.
bool procFdAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

} // namespace

const char* describe(ReplaceError error) {
    switch (error) {
    case ReplaceError::None:
        return "no error";
    case ReplaceError::WriteProtected:
        return "is write-protected";
    case ReplaceError::NotAFile:
        return "is not an ordinary file";
    case ReplaceError::LinkLoop:
        return "has too many levels of symbolic links";
    case ReplaceError::CannotCreate:
        return "cannot be created in its folder";
    case ReplaceError::WriteFailed:
        return "could not be written";
    case ReplaceError::Exists:
        return "exists already";
    }
    // Reached by a value that none of the cases names.
    return "could not be written";
}

AtomicReplace::CreateOnlyScope::CreateOnlyScope(bool createOnly) : previous_(t_createOnly) {
    t_createOnly = createOnly;
}

// Restoring the previous value lets scopes nest: an inner scope with false inside an outer one
// with true ends with true again.
AtomicReplace::CreateOnlyScope::~CreateOnlyScope() {
    t_createOnly = previous_;
}

AtomicReplace::AtomicReplace(const std::string& path, ReplaceOptions options)
    : options_(options), createOnly_(t_createOnly) {
    ReplaceError error = ReplaceError::None;
    if (path.empty() || !followLinks(path, target_, error)) {
        setError(path.empty() ? ReplaceError::CannotCreate : error, path.empty() ? ENOENT : errno);
        return;
    }
    folder_ = folderOf(target_);
    struct stat st {};
    const bool exists = ::lstat(target_.c_str(), &st) == 0;
    if (exists && createOnly_) {
        setError(ReplaceError::Exists, EEXIST);
        return;
    }
    // Links are already resolved here, so this turns away folders, devices and pipes, which must
    // not give way to an ordinary file.
    if (exists && !S_ISREG(st.st_mode)) {
        setError(ReplaceError::NotAFile, 0);
        return;
    }
    // rename() needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced. AT_EACCESS asks for the effective user, the one the file
    // operations run as.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        setError(ReplaceError::WriteProtected);
        return;
    }
    // The old file's mode is set at commit; until then nobody else may read.
    const mode_t mode = exists || options_.privateFile ? 0600 : options_.createMode;
    // O_TMPFILE makes a file without a name that vanishes when its descriptor is closed, even
    // after a crash. Where the file system does not support it, open() fails and the named form
    // below takes over.
    if (g_unnamedAllowed.load() && procFdAvailable())
        fd_.reset(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    // EEXIST here would only mean that random names kept clashing, which says nothing about the
    // target, so it is not passed on.
    if (!fd_ && !createNamed(mode))
        setError(ReplaceError::CannotCreate, errno == EEXIST ? 0 : errno);
}

// Closing the descriptor is enough to drop an unnamed file. A named one is unlinked before its
// record goes, so the name stays recorded for as long as the file exists.
AtomicReplace::~AtomicReplace() {
    fd_.reset();
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
    TemporaryFiles::remove(registrySlot_);
}

// Later failures are often consequences of the first: when a write fails on a full disk, the
// commit() that follows must not hide that cause.
void AtomicReplace::setError(ReplaceError error, int systemError) {
    if (error_ == ReplaceError::None) {
        error_ = error;
        systemError_ = systemError;
    }
}

bool AtomicReplace::createNamed(mode_t mode) {
    // Declared before the guard and so destroyed after it: signals stay blocked until endCreate()
    // has run.
    SignalBlock block;
    const CreationGuard creation;
    if (!creation.allowed())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder_ + "/" + randomName();
        UniqueFd fd(::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd) {
            fd_ = std::move(fd);
            tempPath_ = name;
            registrySlot_ = TemporaryFiles::add(tempPath_.c_str());
            return true;
        }
        // Only a clash is worth another name; other errors, such as a missing folder, would come
        // back each time.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Gives the unnamed file a temporary name first because linkat() cannot replace an existing
// target, while rename() can but needs a name to start from.
bool AtomicReplace::linkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    SignalBlock block;
    const CreationGuard creation;
    if (!creation.allowed())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder_ + "/" + randomName();
        // The entry in /proc/self/fd is itself a symbolic link; AT_SYMLINK_FOLLOW makes the call
        // link the open file behind it.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempPath_ = name;
            registrySlot_ = TemporaryFiles::add(tempPath_.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool AtomicReplace::write(std::span<const std::uint8_t> bytes) {
    if (!ok())
        return false;
    std::size_t done = 0;
    // write() may take fewer bytes than asked: if it takes 6 of 10, the next round offers the
    // other 4. An empty span succeeds without a call.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing without an error: the disk is full.
            setError(ReplaceError::WriteFailed, n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    written_ += bytes.size();
    return true;
}

void AtomicReplace::fail() {
    // The library that wrote says why, if anything; errno is not its word.
    setError(ReplaceError::WriteFailed, 0);
}

// Checked again at commit: the target may have appeared or changed while the
// new content was being made.
bool AtomicReplace::keepOwnerAndMode(bool& replacing) {
    struct stat old {};
    replacing = false;
    if (::lstat(target_.c_str(), &old) != 0) {
        // Only ENOENT proves that there is no old file; after another error its owner and mode
        // would be unknown.
        if (errno != ENOENT) {
            setError(ReplaceError::WriteFailed);
            return false;
        }
        // A new file: the umask applied at creation; a secret is made private.
        if (options_.privateFile && ::fchmod(fd_.get(), 0600) != 0) {
            setError(ReplaceError::WriteFailed);
            return false;
        }
        return true;
    }
    replacing = true;
    // lstat() does not follow links, so a target that has become a link since the constructor ran
    // is refused too.
    if (!S_ISREG(old.st_mode)) {
        setError(ReplaceError::NotAFile, 0);
        return false;
    }
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        setError(ReplaceError::WriteProtected);
        return false;
    }
    // A private file ends up with 0600 and keeps its new owner, even if the old file was more
    // open.
    if (options_.privateFile) {
        if (::fchmod(fd_.get(), 0600) == 0)
            return true;
        setError(ReplaceError::WriteFailed);
        return false;
    }
    struct stat own {};
    if (::fstat(fd_.get(), &own) != 0) {
        setError(ReplaceError::WriteFailed);
        return false;
    }
    bool uidKept = own.st_uid == old.st_uid;
    bool gidKept = own.st_gid == old.st_gid;
    if (!uidKept || !gidKept) {
        // Changing the owner normally needs privileges. Failing that, the group alone is tried,
        // which an ordinary user may set to a group they belong to; -1 leaves the owner as it is.
        // Failing both is not an error.
        if (::fchown(fd_.get(), old.st_uid, old.st_gid) == 0)
            uidKept = gidKept = true;
        else if (!gidKept && ::fchown(fd_.get(), static_cast<uid_t>(-1), old.st_gid) == 0)
            gidKept = true;
    }
    // What the kernel does when someone else writes a set-id file.
    mode_t mode = old.st_mode & 07777;
    // Keeping the bit would let the program run as a different user than before: 04755 becomes
    // 0755 when the owner was not kept.
    if (!uidKept)
        mode &= ~static_cast<mode_t>(S_ISUID);
    if (!gidKept)
        mode &= ~static_cast<mode_t>(S_ISGID);
    // This has to follow fchown(), which can clear the set-id bits.
    if (::fchmod(fd_.get(), mode) != 0) {
        setError(ReplaceError::WriteFailed);
        return false;
    }
    return true;
}

bool AtomicReplace::commit() {
    if (!ok() || committed_) {
        setError(ReplaceError::WriteFailed, 0);
        return false;
    }
    struct stat st {};
    // This early look spares the work below; renameNoReplace() is what settles it if the target
    // appears later.
    if (createOnly_ && ::lstat(target_.c_str(), &st) == 0) {
        setError(ReplaceError::Exists, EEXIST);
        return false;
    }
    bool replacing = false;
    if (!keepOwnerAndMode(replacing))
        return false;
    // The content must reach the disk before the rename does, or a crash could leave the target's
    // name on an incomplete file with the old content gone. A new file has no old content to lose
    // and skips the wait; makeDurable() does it on request.
    if (replacing && ::fsync(fd_.get()) != 0) {
        setError(ReplaceError::WriteFailed);
        return false;
    }
    if (tempPath_.empty() && !linkUnnamed()) {
        setError(ReplaceError::WriteFailed);
        return false;
    }
    if (createOnly_) {
        if (const int error = renameNoReplace(tempPath_, target_); error != 0) {
            setError(error == EEXIST ? ReplaceError::Exists : ReplaceError::WriteFailed, error);
            return false;
        }
    } else if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        setError(ReplaceError::WriteFailed);
        return false;
    }
    // From here the destructor must not unlink tempPath_, a name this object no longer holds, and
    // the slot is set to -1 so that it is not given back twice.
    committed_ = true;
    TemporaryFiles::remove(registrySlot_);
    registrySlot_ = -1;
    fd_.reset();
    if (replacing) {
        // Make the rename itself durable.
        UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A failure here is not reported, since the target already has its new content.
        if (dir)
            ::fsync(dir.get());
    }
    return true;
}

bool AtomicReplace::makeDurable(const std::string& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file || ::fsync(file.get()) != 0)
        return false;
    std::string target;
    ReplaceError error = ReplaceError::None;
    // The folder synced is the one holding the resolved file, because its directory entry lives
    // there and not beside the link.
    const UniqueFd dir(::open(folderOf(followLinks(path, target, error) ? target : path).c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir && ::fsync(dir.get()) == 0;
}

bool AtomicReplace::isTemporaryName(const std::string& name) {
    const std::string prefix = kTempPrefix;
    const std::string suffix = kTempSuffix;
    // The length is compared first; the offsets that follow would wrap around for a name shorter
    // than the suffix.
    if (name.size() == prefix.size() + kTempRandom + suffix.size() &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        allNameChars(name, prefix.size(), kTempRandom))
        return true;
    const std::string infix = kLegacyInfix;
    const std::size_t tail = infix.size() + kLegacyRandom;
    // The tail is 5 + 6 = 11 characters, so a name needs at least 13: the dot, one character of
    // the target's name and the tail. ".a.jpg.tmp-x1Y2z3" matches.
    return name.size() > 1 + tail && name[0] == '.' &&
           name.compare(name.size() - tail, infix.size(), infix) == 0 &&
           allNameChars(name, name.size() - kLegacyRandom, kLegacyRandom);
}

int AtomicReplace::sweepStaleTemporaries(const std::string& folder, int minimumAgeSeconds) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // Entries are examined and removed relative to this descriptor, so both act in the folder that
    // was opened even if its path changes. It belongs to dir and is closed with it.
    const int dfd = ::dirfd(dir);
    const std::time_t now = std::time(nullptr);
    const uid_t me = ::geteuid();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name))
            continue;
        struct stat st {};
        // The age limit spares temporaries that another process may still be filling, as each
        // write renews the modification time. Links and files of other users are left alone.
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me || now - st.st_mtime < minimumAgeSeconds)
            continue;
        if (::unlinkat(dfd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void AtomicReplace::allowUnnamedTemporaries(bool allow) {
    g_unnamedAllowed.store(allow);
}

} // namespace platform
