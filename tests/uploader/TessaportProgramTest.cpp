// The tessaport program itself, started as a user would start it.

#include "TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace {

// If the pipe or the start fails, status stays -1, which WIFEXITED does not take for a normal
// exit, so the caller's check fails instead of passing on an empty result.
struct Outcome {
    int status = -1; ///< the wait status
    std::string err; ///< what it wrote on stderr
};

// Runs tessaport with `args` in the current environment changed by
// `changes` (an empty value removes the variable).
Outcome runTessaport(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Compares the part before the equals sign, so DISPLAY=:0 is dropped when DISPLAY is among
        // the changes. Dropping first and adding afterwards keeps a name from appearing twice.
        if (changes.count(entry.substr(0, entry.find('='))) == 0)
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            env.push_back(name + "=" + value);
    }
    std::vector<std::string> argvText{TESSAPORT_PROGRAM};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These arrays point into argvText and env, so neither may change or go away before the start.
    // Both end with a null pointer, as posix_spawn requires.
    std::vector<char*> argv, envp;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Outcome outcome;
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program. The copy made on
    // descriptor 2 does not inherit that flag and stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[4096];
        // Reading ends at 0, which comes only when no write end is open; that is why the parent
        // has closed its own. The pipe is emptied before the wait, since a program blocked on a
        // full pipe would never end.
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            outcome.err.append(buffer, static_cast<std::size_t>(n));
        }
        while (::waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeFds[0]);
    return outcome;
}

struct NoDisplayCase {
    const char* name;
    std::map<std::string, std::string> env;
};

class TessaportNoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(TessaportNoDisplayTest, SaysSoAndEndsNormally) {
    testing_support::TempDir dir;
    auto env = GetParam().env;
    // Both folders point to the empty temporary one: the program does not use the user's settings,
    // and a Wayland socket, which is looked up in the runtime folder, cannot be found there.
    env["XDG_CONFIG_HOME"] = dir.str();
    env["XDG_RUNTIME_DIR"] = dir.str();
    const Outcome outcome = runTessaport({dir.file("a.jpg")}, env);
    // An abort inside Qt would end the program by signal; that is told apart from a normal exit
    // before the exit status is read.
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status) << "\n"
                                           << outcome.err;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0);
    EXPECT_NE(outcome.err.find("tessaport: no display can be reached"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, TessaportNoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"NoneNamed", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}},
        // Named but not there: Qt itself finds out, and would abort.
        NoDisplayCase{"UnreachableX11",
                      {{"DISPLAY", ":7391"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}},
        NoDisplayCase{
            "UnreachableWayland",
            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-7391"}, {"QT_QPA_PLATFORM", "wayland"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
