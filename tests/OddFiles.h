#pragma once
// Things that are not ordinary files, put where a program expects one: a
// FIFO without a writer (opening it for reading would block), a folder, and
// a link to /dev/zero (endless data). Readers must refuse each at once.

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

enum class OddFile { Fifo, Folder, DevZero };

inline const char* oddFileName(OddFile kind) {
    switch (kind) {
    case OddFile::Fifo:
        return "Fifo";
    case OddFile::Folder:
        return "Folder";
    case OddFile::DevZero:
        return "DevZero";
    }
    return "";
}

/// Makes the odd file at `path` (whose folder must exist); false on failure.
inline bool makeOddFile(OddFile kind, const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
    case OddFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case OddFile::Folder:
        return std::filesystem::create_directory(path, ec);
    case OddFile::DevZero:
        std::filesystem::create_symlink("/dev/zero", path, ec);
        return !ec;
    }
    return false;
}

/// Runs `body` in a child process that is stopped after `seconds`, so a
/// reader that blocks fails the test instead of hanging the suite. The
/// child's exit status: 0 when `body` returned true, 1 when false, 128 +
/// the signal when it was stopped or crashed.
inline int runInChildWithin(unsigned seconds, const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_support
