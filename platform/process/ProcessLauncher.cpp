#include "platform/process/ProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Spawns the program; returns its pid or -1 with errno-style code in `err`.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int& err) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp only searches PATH for names without a slash, exactly like execvp.
    err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return err == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool SystemProcessLauncher::start(const std::string& program, const std::vector<std::string>& args,
                                  std::string* error) {
    if (program.empty()) {
        if (error)
            *error = "no program given";
        return false;
    }
    int err = 0;
    const pid_t pid = spawn(program, args, err);
    if (pid < 0) {
        if (error)
            *error = program + ": " + std::strerror(err);
        return false;
    }
    // The caller does not wait for the program; reap it when it ends.
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

int runAndWait(const std::string& program, const std::vector<std::string>& args) {
    int err = 0;
    const pid_t pid = spawn(program, args, err);
    return pid < 0 ? -1 : waitFor(pid);
}

ProcessLauncher& defaultProcessLauncher() {
    static SystemProcessLauncher launcher;
    return launcher;
}

} // namespace platform
