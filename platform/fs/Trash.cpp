#include "platform/fs/Trash.h"

#include "platform/fs/RenameNoReplace.h"
#include "platform/fs/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A file name may take 255 bytes; its info file adds ".trashinfo".
constexpr std::size_t kMaxName = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr int kMaxAttempts = 10000;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A folder the trash may use: a real folder (never a link) of the calling
// user that nobody else may write. Made with mode 0700 when `create` and it
// is missing.
bool ownFolder(const std::string& path, bool create) {
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes `path` and its missing parents, each new one with mode 0700.
bool makeFolders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(path);
    if (parent != path && !makeFolders(parent))
        return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The device of `path`, or of its nearest ancestor that exists.
bool deviceOf(std::string path, dev_t& device) {
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        const std::string parent = folderOf(path);
        if (parent == path)
            return false;
        path = parent;
    }
}

// The name the entry takes in the trash: the file's own, then
// "title.2.ext", "title.3.ext" ... as names are taken; cut to fit the info
// file's longer name (at a character boundary, the extension kept).
std::string candidateName(const std::string& name, int attempt) {
    const auto dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    std::string title = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string number = attempt > 1 ? "." + std::to_string(attempt) : std::string();
    const std::size_t room = kMaxName - kInfoSuffix.size();
    while (!title.empty() && title.size() + number.size() + extension.size() > room) {
        title.pop_back();
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80)
            title.pop_back();
        if (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0xC0)
            title.pop_back(); // the lead byte of the character just cut
    }
    return title + number + extension;
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Trash folders already made and checked by this process: a batch of many
// pictures checks each once. One found gone is checked (and made) again.
std::mutex g_readyMutex;
std::set<std::string> g_ready;

bool knownReady(const std::string& trash) {
    const std::lock_guard lock(g_readyMutex);
    return g_ready.count(trash) != 0;
}

void setReady(const std::string& trash, bool ready) {
    const std::lock_guard lock(g_readyMutex);
    if (ready)
        g_ready.insert(trash);
    else
        g_ready.erase(trash);
}

TrashError errorForErrno(int err) {
    switch (err) {
    case EMLINK:
    case ENOTSUP:
    case ENOSYS:
        return TrashError::NoHardLinks;
    case EXDEV:
        return TrashError::NoTrash;
    case EACCES:
    case EPERM:
    case EROFS:
        return TrashError::PermissionDenied;
    default:
        return TrashError::Failed;
    }
}

} // namespace

TrashEntry::~TrashEntry() {
    if (pending_)
        discard();
}

TrashEntry::TrashEntry(TrashEntry&& other) noexcept
    : file_(std::move(other.file_)), info_(std::move(other.info_)), error_(other.error_), errno_(other.errno_),
      pending_(std::exchange(other.pending_, false)) {
    other.file_.clear();
    other.info_.clear();
}

TrashEntry& TrashEntry::operator=(TrashEntry&& other) noexcept {
    if (this != &other) {
        if (pending_)
            discard();
        file_ = std::move(other.file_);
        info_ = std::move(other.info_);
        other.file_.clear();
        other.info_.clear();
        error_ = other.error_;
        errno_ = other.errno_;
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

void TrashEntry::discard() {
    pending_ = false;
    if (!file_.empty())
        ::unlink(file_.c_str());
    if (!info_.empty())
        ::unlink(info_.c_str());
    file_.clear();
    info_.clear();
}

Trash::Trash() : Trash(dataHome(), &Trash::topDirectoryOf) {}

Trash::Trash(std::string dataHome, TopDirectoryFinder topDirectoryOf)
    : dataHome_(std::move(dataHome)), topDirectoryOf_(std::move(topDirectoryOf)) {}

std::string Trash::dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string Trash::topDirectoryOf(const std::string& folder) {
    char resolved[PATH_MAX];
    std::string current = ::realpath(folder.c_str(), resolved) ? resolved : folder;
    struct stat st {};
    if (::stat(current.c_str(), &st) != 0)
        return current;
    while (current != "/") {
        const std::string parent = folderOf(current);
        struct stat up {};
        if (::stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        current = parent;
    }
    return current;
}

std::string Trash::encodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                           b == '/' || b == '-' || b == '_' || b == '.' || b == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

TrashEntry Trash::keep(const std::string& path) const {
    return put(path, true, true);
}

TrashEntry Trash::move(const std::string& path) const {
    return put(path, false, true);
}

TrashEntry Trash::put(const std::string& path, bool link, bool retry) const {
    TrashEntry entry;
    const auto fail = [&entry](TrashError error, int err) {
        entry.error_ = error;
        entry.errno_ = err;
        return std::move(entry);
    };
    // The file itself, whatever links lead to it: that is what is replaced.
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return fail(errorForErrno(errno), errno);
    const std::string file = resolved;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return fail(errorForErrno(errno), errno);
    if (!S_ISREG(st.st_mode))
        return fail(TrashError::Failed, EINVAL);

    // The home trash for a file on the home's file system; the trash at the
    // top directory of the file's own file system for any other.
    std::string trash;
    std::string shownPath = file; // absolute in the home trash
    dev_t homeDevice = 0;
    if (!dataHome_.empty() && deviceOf(dataHome_, homeDevice) && homeDevice == st.st_dev) {
        trash = joined(dataHome_, "Trash");
        if (!knownReady(trash) && (!makeFolders(dataHome_) || !ownFolder(trash, true)))
            return fail(TrashError::NoTrash, errno);
    } else {
        const std::string top = topDirectoryOf_(folderOf(file));
        const std::string uid = std::to_string(::geteuid());
        struct stat shared {};
        const std::string sharedTrash = joined(top, ".Trash");
        // A shared .Trash counts only as a real folder with the sticky bit,
        // so nobody can take another user's entries out of it.
        if (knownReady(joined(sharedTrash, uid)) ||
            (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
             (shared.st_mode & S_ISVTX) != 0 && ownFolder(joined(sharedTrash, uid), true)))
            trash = joined(sharedTrash, uid);
        else if (knownReady(joined(top, ".Trash-" + uid)) || ownFolder(joined(top, ".Trash-" + uid), true))
            trash = joined(top, ".Trash-" + uid);
        else
            return fail(TrashError::NoTrash, errno);
        // Below a top directory the path is kept relative to it.
        shownPath = top == "/" ? file.substr(1) : file.substr(top.size() + 1);
    }
    const std::string files = joined(trash, "files");
    const std::string info = joined(trash, "info");
    if (!knownReady(trash)) {
        if (!ownFolder(files, true) || !ownFolder(info, true))
            return fail(TrashError::NoTrash, errno);
        struct stat trashStat {};
        if (::stat(files.c_str(), &trashStat) != 0 || trashStat.st_dev != st.st_dev)
            return fail(TrashError::NoTrash, EXDEV);
        setReady(trash, true);
    }

    const std::string content =
        "[Trash Info]\nPath=" + encodePath(shownPath) + "\nDeletionDate=" + deletionDate() + "\n";
    const std::string name = nameOf(file);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::string candidate = candidateName(name, attempt);
        const std::string infoPath = joined(info, candidate + std::string(kInfoSuffix));
        // The info file is made first and exclusively: it claims the name.
        UniqueFd fd(::open(infoPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            const int err = errno;
            if ((err == ENOENT || err == ENOTDIR) && retry && knownReady(trash)) {
                setReady(trash, false); // removed since it was checked: check and make it again
                return put(path, link, false);
            }
            return fail(errorForErrno(err), err);
        }
        const bool written = writeAll(fd.get(), content);
        fd.reset();
        if (!written) {
            const int err = errno;
            ::unlink(infoPath.c_str());
            return fail(TrashError::Failed, err);
        }
        const std::string filePath = joined(files, candidate);
        const int err = link ? (::link(file.c_str(), filePath.c_str()) == 0 ? 0 : errno)
                             : renameNoReplace(file, filePath);
        if (err != 0) {
            ::unlink(infoPath.c_str());
            if (err == EEXIST)
                continue; // a file without its info file: another name
            if ((err == ENOENT || err == ENOTDIR) && retry && knownReady(trash)) {
                setReady(trash, false);
                return put(path, link, false);
            }
            return fail(errorForErrno(err), err);
        }
        entry.file_ = filePath;
        entry.info_ = infoPath;
        entry.pending_ = link;
        return entry;
    }
    return fail(TrashError::Failed, EEXIST);
}

} // namespace platform
