#pragma once
// Running part of a test as an ordinary user. The tests run as root, for whom
// write protection does not exist; a child process that drops to the
// unprivileged user 65534 sees files as a user does.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

inline constexpr uid_t kUnprivilegedId = 65534;

/// Runs `body` in a child process as user and group 65534 (as the current
/// user when the test does not run as root) and returns its exit code, or -1
/// when the child could not drop its rights or died of a signal.
inline int runUnprivileged(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                                 ::setuid(kUnprivilegedId) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}

/// Makes `folder` (created when missing) belong to the unprivileged user and
/// lets that user pass through its parents up to and including `root`.
inline bool giveToUnprivileged(const std::filesystem::path& root, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (auto p = folder.parent_path(); !p.empty(); p = p.parent_path()) {
        ::chmod(p.c_str(), 0755);
        if (p == root || p == p.parent_path())
            break;
    }
    return ::geteuid() != 0 || ::chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
}

} // namespace testing_support
