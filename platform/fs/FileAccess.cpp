/*
 * Asks the kernel about write access with faccessat, then works out the sticky-folder rule itself,
 * because access to the folder alone does not settle who may unlink there.
 */
#include "platform/fs/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool mayWrite(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool mayRemove(const std::string& path) {
    if (!mayWrite(path))
        return false;
    const std::string folder = folderOf(path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat dir {};
    struct stat entry {};
    // lstat, because unlink removes the link itself.
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(path.c_str(), &entry) != 0)
        return false;
    if ((dir.st_mode & S_ISVTX) == 0)
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || me == entry.st_uid || me == dir.st_uid;
}

} // namespace platform
