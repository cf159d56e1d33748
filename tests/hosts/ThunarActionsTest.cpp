/*
 * Checks how Thunar's list of custom actions is merged with ours and cleaned again, mostly by
 * comparing the file's bytes before and after. The fixture's merge and remove work on one uca.xml
 * in a temporary folder and share an error string. Around the plain round trip stand the cases
 * where the file must not change: actions of another program or edited by the user, broken XML and
 * extreme nesting. The last test measures peak memory in a forked child, so that earlier
 * allocations do not hide the growth.
 */
#include "hosts/desktop/ThunarActions.h"

#include "hosts/desktop/MenuEntries.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using hosts::ThunarActions;

// The round trip tests compare against this text byte by byte, so its tabs, empty elements and
// final newline all matter.
const char* kUserActions = R"(<?xml version="1.0" encoding="UTF-8"?>
<actions>
<action>
	<icon>utilities-terminal</icon>
	<name>Open Terminal Here</name>
	<submenu></submenu>
	<unique-id>1652191418917770-1</unique-id>
	<command>exo-open --working-directory %f --launch TerminalEmulator</command>
	<description>Example for a custom action</description>
	<patterns>*</patterns>
	<startup-notify/>
	<directories/>
</action>
</actions>
)";

// The rise of this process's peak memory while `work` runs, in a child so
// the test's own peak does not count.
long peakGrowthKiB(const std::function<void()>& work) {
    // The child has its own copy of memory, so its result has to come back through a pipe.
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The key includes its colon. stol skips the blanks after it and stops at the unit, so the
        // number is in KiB; a missing line gives -1.
        const auto statusKiB = [](const char* key) {
            std::ifstream in("/proc/self/status");
            std::string line;
            while (std::getline(in, line))
                if (line.rfind(key, 0) == 0)
                    return std::stol(line.substr(std::string(key).size()));
            return -1L;
        };
        // Resets the peak to the current size.
        std::ofstream("/proc/self/clear_refs") << "5";
        // The peak has just been reset, so the current resident size is the baseline, and the
        // later peak minus this value is what the work added.
        const long before = statusKiB("VmRSS:");
        work();
        const long growth = statusKiB("VmHWM:") - before;
        // _exit ends the child without running the exit handlers or flushing the stream buffers it
        // inherited from the test process.
        if (::write(fds[1], &growth, sizeof growth) != sizeof growth)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    long growth = -1;
    // The parent has closed its own write end, so if the child dies before writing, read returns 0
    // instead of waiting forever and the result becomes -1.
    if (::read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(fds[0]);
    // waitpid reaps the child so that it does not linger as a zombie; the measurement has already
    // arrived through the pipe.
    int status = 0;
    ::waitpid(child, &status, 0);
    return growth;
}

class ThunarActionsTest : public testing_support::SettingsFixture {
protected:
    std::string uca() const { return dir.file("config/Thunar/uca.xml"); }
    // Collects the ids in document order by plain text search, so a test can check order and
    // duplicates without relying on the parser under test.
    static std::vector<std::string> ids(const std::string& xml) {
        std::vector<std::string> found;
        for (std::size_t at = xml.find("<unique-id>"); at != std::string::npos;
             at = xml.find("<unique-id>", at + 1)) {
            // 11 is the length of "<unique-id>". The id runs from there to the next "<", so
            // "<unique-id>1-1</unique-id>" gives "1-1".
            const std::size_t start = at + 11;
            found.push_back(xml.substr(start, xml.find('<', start) - start));
        }
        return found;
    }
    // An empty system path means there is no system list to start from or compare with.
    bool merge(const std::string& program = "/opt/x/quorvix", const std::string& system = {}) {
        return ThunarActions::merge(uca(), program, hosts::MenuEntries::load(), error, system);
    }
    bool remove(const std::string& program = "/opt/x/quorvix", const std::string& system = {}) {
        return ThunarActions::remove(uca(), {program}, error, system);
    }
    std::string error;
    // The order counts: the tests compare this list with the ids in the order the file holds them.
    const std::vector<std::string> ours = {"lumetra-pro-rotate",  "lumetra-pro-resize", "lumetra-pro-caption",
                                           "lumetra-pro-effects", "lumetra-pro-rename", "lumetra-pro-convert",
                                           "lumetra-pro-crop",    "lumetra-pro-strip",  "lumetra-pro-upload",
                                           "lumetra-pro-about",   "lumetra-pro-help"};
};

TEST_F(ThunarActionsTest, MergeKeepsTheUsersActionsAndUnregisterRemovesOnlyOurs) {
    writeFile(uca(), kUserActions);
    ASSERT_TRUE(merge()) << error;
    ASSERT_TRUE(merge()) << error;
    const std::string merged = readAll(uca());
    std::vector<std::string> expected = {"1652191418917770-1"};
    expected.insert(expected.end(), ours.begin(), ours.end());
    EXPECT_EQ(ids(merged), expected) << "registering twice adds our actions once, after the user's";
    // Everything before the closing tag is the user's part. Our actions go in just ahead of that
    // tag, so the merged file must begin with exactly these bytes.
    const std::string users = std::string(kUserActions).substr(0, std::string(kUserActions).find("</actions>"));
    EXPECT_EQ(merged.substr(0, users.size()), users) << "the user's part is untouched";
    EXPECT_NE(merged.find("\n<action>\n\t<icon>lumetra-pro-resize</icon>\n\t<name>Resize</name>\n"
                          "\t<submenu>Lumetra Pro</submenu>\n"),
              std::string::npos)
        << "laid out as Thunar lays out its own";
    EXPECT_NE(merged.find("<name>Caption &amp; Frame</name>"), std::string::npos);
    // The program path stands in single quotes, which keeps a path with spaces in one piece when a
    // shell splits the command.
    EXPECT_NE(merged.find("<command>'/opt/x/quorvix' invoke 9 %F</command>"), std::string::npos);

    ASSERT_TRUE(remove()) << error;
    EXPECT_EQ(readAll(uca()), kUserActions) << "the file is back as it was";
}

TEST_F(ThunarActionsTest, TheDocumentsPrologAndEntitiesSurviveARewrite) {
    // The document uses constructs that parsing and writing out again could alter: an entity
    // declaration and its use, a comment, and a single-quoted attribute containing double quotes.
    // The byte comparisons would show an expanded &h; or changed quoting.
    const std::string withDoctype = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE actions [\n  <!ENTITY h \"/home/ann\">\n]>\n"
                                    "<!-- my actions -->\n"
                                    "<actions>\n<action>\n\t<name>Backup</name>\n"
                                    "\t<unique-id>1-1</unique-id>\n"
                                    "\t<command>rsync -a %F &h;/backup &amp;&amp; true</command>\n"
                                    "\t<x a='say \"hi\"'/>\n"
                                    "</action>\n</actions>\n";
    writeFile(uca(), withDoctype);
    ASSERT_TRUE(merge()) << error;
    const std::string merged = readAll(uca());
    // The text up to the first action covers the XML declaration, the DOCTYPE, the comment and the
    // root tag, all of which must stay as they were.
    EXPECT_EQ(merged.substr(0, merged.find("<action>")), withDoctype.substr(0, withDoctype.find("<action>")));
    EXPECT_NE(merged.find("rsync -a %F &h;/backup &amp;&amp; true"), std::string::npos);
    ASSERT_TRUE(remove()) << error;
    EXPECT_EQ(readAll(uca()), withDoctype);
}

TEST_F(ThunarActionsTest, ANewFileStartsFromTheSystemsListAndGoesWhenNothingElseIsInIt) {
    const std::string system = dir.file("etc/xdg/Thunar/uca.xml");
    writeFile(system, kUserActions);
    ASSERT_TRUE(merge("/opt/x/quorvix", system)) << error;
    std::vector<std::string> expected = {"1652191418917770-1"};
    expected.insert(expected.end(), ours.begin(), ours.end());
    EXPECT_EQ(ids(readAll(uca())), expected) << "as Thunar would, the user's list starts as the system's";
    // Once our actions are gone, the list equals the system's again, so the user's file is
    // deleted. Without a system list, as in the second half, it goes when no action is left.
    ASSERT_TRUE(remove("/opt/x/quorvix", system)) << error;
    EXPECT_FALSE(fs::exists(uca()));

    ASSERT_TRUE(merge()) << error;
    EXPECT_EQ(ids(readAll(uca())), ours);
    ASSERT_TRUE(remove()) << error;
    EXPECT_FALSE(fs::exists(uca()));
    EXPECT_TRUE(remove()) << "nothing to do is no failure";
}

TEST_F(ThunarActionsTest, OnlyTheActionsOfTheRemovingProgramGo) {
    ASSERT_TRUE(merge("/usr/local/bin/quorvix")) << error;
    // Ownership is decided by the program path in the command, not by the id alone. The paths
    // differ, so nothing is removed, and that still counts as success.
    ASSERT_TRUE(remove("/usr/bin/quorvix")) << error;
    EXPECT_EQ(ids(readAll(uca())), ours);
    // Registering another installation replaces the actions: their ids are ours.
    ASSERT_TRUE(merge("/usr/bin/quorvix")) << error;
    EXPECT_EQ(ids(readAll(uca())), ours);
    EXPECT_EQ(readAll(uca()).find("/usr/local/bin/quorvix"), std::string::npos);
}

TEST_F(ThunarActionsTest, AnActionWithOurIdThatTheUserChangedIsLeftAlone) {
    // The id is ours but the added "--percent 50" is not what registration writes. Merging reports
    // this as a failure, while removing succeeds and skips the action.
    writeFile(uca(), "<actions><action><unique-id>lumetra-pro-resize</unique-id>"
                     "<command>'/opt/x/quorvix' invoke 1 --percent 50 %F</command></action></actions>");
    const std::string before = readAll(uca());
    EXPECT_FALSE(merge());
    EXPECT_EQ(error, uca() + ": the action \"lumetra-pro-resize\" was not written by quorvix register; "
                             "left as it is");
    EXPECT_TRUE(remove());
    EXPECT_EQ(readAll(uca()), before);
}

TEST_F(ThunarActionsTest, AFileThatIsNotAnActionListIsLeftAlone) {
    // One list is cut off in the middle, one is well formed with the wrong root element, and one
    // is not XML.
    for (const std::string& bytes :
         {std::string("<actions><action><name>cut"), std::string("<menu/>"), std::string("not xml at all")}) {
        writeFile(uca(), bytes);
        EXPECT_FALSE(merge());
        EXPECT_FALSE(error.empty());
        // Either return value is accepted here. The check fails only if remove reports success and
        // the bytes have changed.
        EXPECT_FALSE(remove() && readAll(uca()) != bytes);
        EXPECT_EQ(readAll(uca()), bytes);
    }
}

TEST_F(ThunarActionsTest, AbsurdNestingIsRefusedBeforeParsingAndCostsLittle) {
    // 40,000 nested elements in 680 KB once took gigabytes.
    std::string deep = "<?xml version=\"1.0\"?>\n<actions>";
    // Each pass opens two elements and closes none. Together with the root, 16 passes already
    // reach level 33, one beyond the limit of 32.
    for (int i = 0; i < 40000; ++i)
        deep += "<action><name>";
    writeFile(uca(), deep);
    EXPECT_FALSE(merge());
    EXPECT_EQ(error, uca() + ": nested more than 32 levels deep, which no list of custom actions is; "
                             "left as it is");
    EXPECT_EQ(readAll(uca()), deep);
}

TEST_F(ThunarActionsTest, RegistrationMemoryFollowsTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
    // The cases where memory once grew with the square of the depth, and a
    // large ordinary list.
    struct Case {
        const char* label;
        std::string bytes;
    };
    std::string deep = "<actions>";
    for (int i = 0; i < 40000; ++i)
        deep += "<action><name>";
    std::string nested = "<actions>";
    // Here the depth is only six, from actions down to w, so the nesting limit does not apply and
    // the cost of many small subtrees is measured.
    for (int i = 0; i < 20000; ++i)
        nested += "<action><x><y><z><w/></z></y></x></action>\n";
    nested += "</actions>";
    std::string wide = "<actions>\n";
    // 3u << 20 is 3 MiB; the loop stops with the first action that reaches that size.
    while (wide.size() < 3u << 20)
        wide += "<action>\n\t<name>Open</name>\n\t<unique-id>1-1</unique-id>\n\t<command>xdg-open %f</command>\n"
                "\t<patterns>*</patterns>\n</action>\n";
    wide += "</actions>\n";
    for (const Case& c : {Case{"small", kUserActions}, Case{"deep", deep}, Case{"nested", nested}, Case{"wide", wide}}) {
        writeFile(uca(), c.bytes);
        // The child's memory is its own but the file system is shared, so a merge there really
        // rewrites uca.xml. That is why each case writes its bytes afresh first. The result of
        // merge is ignored, since the deep list is meant to be refused.
        const long growthKiB = peakGrowthKiB([&] {
            std::string e;
            ThunarActions::merge(uca(), "/opt/x/quorvix", hosts::MenuEntries::load(), e);
        });
        // A value of -1 means the measurement itself failed, which would otherwise pass the limit
        // below. That limit is six times the file plus 4 MiB, so the 3 MiB list may use about 22
        // MiB.
        ASSERT_GE(growthKiB, 0) << c.label;
        // A few times the file, above what the program needs anyway.
        EXPECT_LT(growthKiB * 1024, static_cast<long>(c.bytes.size()) * 6 + (4L << 20)) << c.label;
    }
}

} // namespace
