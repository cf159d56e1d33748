/*
 * Runs real programs to check that arguments arrive unaltered, that runAndWait() returns the exit
 * status or -1, and that start() reports failure through its result and error text. Files in a
 * TempDir carry the programs' output back to the test.
 */
#include "platform/process/ProcessLauncher.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using testing_support::TempDir;

TEST(ProcessLauncherTest, ArgumentsReachTheProgramUnchanged) {
    TempDir dir;
    const std::string out = dir.file("args.txt");
    // Each argument on its own line; nothing a shell would expand may change.
    const std::vector<std::string> tricky = {"a b", "'quoted'", "\"dq\"", "$(touch pwned)", "semi;colon", "é ü"};
    // After "sh -c script" the next argument becomes $0, so the output path goes there and "$@"
    // holds only the tricky arguments.
    std::vector<std::string> args = {"-c", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0\"", out};
    args.insert(args.end(), tricky.begin(), tricky.end());
    ASSERT_EQ(platform::runAndWait("/bin/sh", args), 0);

    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, tricky);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

TEST(ProcessLauncherTest, ReportsExitStatusAndMissingPrograms) {
    EXPECT_EQ(platform::runAndWait("sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(platform::runAndWait("/nonexistent/program", {}), -1);

    platform::SystemProcessLauncher launcher;
    std::string error;
    EXPECT_FALSE(launcher.start("/nonexistent/program", {}, &error));
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
    EXPECT_FALSE(launcher.start("", {}, &error));
}

TEST(ProcessLauncherTest, StartReturnsAtOnceAndTheProgramRuns) {
    TempDir dir;
    const std::string marker = dir.file("ran");
    platform::SystemProcessLauncher launcher;
    ASSERT_TRUE(launcher.start("sh", {"-c", "touch \"$0\"", marker}));
    // start() does not wait for the program, so the test polls: 500 rounds of 10 ms, about five
    // seconds, before it gives up.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
}
