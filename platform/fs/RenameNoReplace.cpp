#include "platform/fs/RenameNoReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// True when `to` is only another spelling of `from` on a case-insensitive
// file system: both names lead to one file that has a single name, and they
// differ in case alone. Two hard links of one file never count: renaming one
// onto the other would succeed without removing anything.
bool caseOnlyChange(const std::string& from, const std::string& to) {
    struct stat a {
    }, b{};
    if (::lstat(from.c_str(), &a) != 0 || ::lstat(to.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink == 1 && from != to &&
           sameIgnoringAsciiCase(from, to);
}

} // namespace

int linkThenUnlink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    int err = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // The file system (or an old kernel) does not know the flag.
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP)
        err = linkThenUnlink(from, to);
    if (err == EEXIST && caseOnlyChange(from, to))
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    return err;
}

} // namespace platform
