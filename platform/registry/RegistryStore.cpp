#include "platform/registry/RegistryStore.h"

#include "platform/folders/UserFolders.h"
#include "platform/fs/AtomicReplace.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// What tells one version of a hive file from the next: every write makes a
// new file (new inode), and an edit in place changes size or times.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;

    static Identity of(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
    }
    bool operator==(const Identity&) const = default;
};

struct CacheEntry {
    Identity identity;
    std::shared_ptr<const RegistryFile> file;
};

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, CacheEntry>& cache() {
    static std::map<std::string, CacheEntry> c;
    return c;
}

constexpr long long kQuietNs = 2'000'000'000;

long long nowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::string hiveFileName(Hive hive) {
    return std::string(RegistryFile::hiveName(hive)) + ".reg";
}

enum class ReadResult { Missing, Read, Failed };

// Says once per process and file why a hive is not read: the settings then
// fall back to their defaults, and nothing else would tell the user why.
void warnUnreadable(const std::string& path, FileError error) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    const std::lock_guard lock(mutex);
    if (warned.insert(path).second)
        std::fprintf(stderr, "Lumetra Pro: cannot read the settings file %s: %s; the defaults are used\n",
                     path.c_str(), describe(error));
}

// A FIFO, a device or a folder in the hive's place is refused at once, and
// nothing beyond the size cap is read, even from a file that grows.
ReadResult readFile(const std::string& path, std::string& bytes, Identity& identity) {
    struct stat st {};
    const FileError error = readRegularFile(path, RegistryStore::kMaxFileSize, bytes, &st);
    if (error == FileError::NotFound)
        return ReadResult::Missing;
    if (error != FileError::None) {
        warnUnreadable(path, error);
        return ReadResult::Failed;
    }
    identity = Identity::of(st);
    return ReadResult::Read;
}

// Creates the folder and its missing parents, private to the user.
bool ensureFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !ensureFolder(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool lockWithin(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(5));
    }
}

// Temporary files are only written under the lock, so any found while
// holding it were left by a writer that died.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

} // namespace

std::string settingsFolder() {
    if (const char* dir = std::getenv("LUMETRA_PRO_CONFIG_DIR"); dir && *dir) {
        std::string folder(dir);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    return configFolder() + "/lumetra-pro";
}

std::string RegistryStore::hivePath(Hive hive) {
    return settingsFolder() + "/" + hiveFileName(hive);
}

std::shared_ptr<const RegistryFile> RegistryStore::load(Hive hive) {
    const std::string path = hivePath(hive);
    {
        struct stat st {};
        const std::lock_guard lock(cacheMutex());
        const auto it = cache().find(path);
        if (it != cache().end() && ::stat(path.c_str(), &st) == 0 &&
            Identity::of(st) == it->second.identity && it->second.file->hive() == hive)
            return it->second.file;
    }
    const long long startedNs = nowNs();
    std::string bytes;
    Identity identity;
    if (readFile(path, bytes, identity) != ReadResult::Read)
        return std::make_shared<const RegistryFile>(hive);
    auto file = std::make_shared<const RegistryFile>(RegistryFile::parse(hive, bytes));
    // File times tick in steps of a few milliseconds, so a file changed in
    // place just before or while it was read may change again without a
    // new time. Only a file that had been quiet for a while is reused.
    if (startedNs - std::max(identity.mtimeNs, identity.ctimeNs) > kQuietNs) {
        const std::lock_guard lock(cacheMutex());
        cache()[path] = CacheEntry{identity, file};
    }
    return file;
}

bool RegistryStore::modify(Hive hive, const std::function<bool(RegistryFile&)>& change) {
    const std::string folder = settingsFolder();
    if (!ensureFolder(folder))
        return false;
    UniqueFd lockFd(::open((folder + "/.registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lockFd || !lockWithin(lockFd.get(), kLockTimeout))
        return false;

    const std::string name = hiveFileName(hive);
    const std::string path = folder + "/" + name;
    std::string bytes;
    Identity identity;
    const ReadResult read = readFile(path, bytes, identity);
    if (read == ReadResult::Failed)
        return false;
    RegistryFile file = read == ReadResult::Read ? RegistryFile::parse(hive, bytes) : RegistryFile(hive);
    if (!change(file))
        return false;

    // Temporary files of older versions, left by a crash; every writer holds
    // the lock, so none of them is in use.
    removeLeftovers(folder, "." + name + ".tmp-");
    AtomicReplace::sweepStaleTemporaries(folder);
    // Written through a symbolic link (settings folders kept under version
    // control link their files), private like the folder.
    AtomicReplace replacement(path, {.createMode = 0600});
    const std::string text = file.serialize();
    return replacement.ok() &&
           replacement.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) &&
           replacement.commit();
}

} // namespace platform
