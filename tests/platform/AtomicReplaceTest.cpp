/*
 * Tests the replacement of files through a temporary one: new bytes are written aside, and the
 * target changes when commit() succeeds. The helpers put files into a temporary folder, replace
 * them and then compare content, mode, link text and the folder's list of names, so that a
 * leftover temporary shows up as an extra name. Several tests run once with unnamed temporaries
 * and once with named ones, a setting of the whole process that the fixture puts back after each
 * test. Others act as an unprivileged user, or in a child process that a signal ends.
 */
#include "platform/fs/AtomicReplace.h"

#include "TempDir.h"
#include "Unprivileged.h"
#include "platform/fs/FileAccess.h"
#include "platform/fs/TemporaryFiles.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::AtomicReplace;
using platform::ReplaceError;
using testing_support::TempDir;

// A file that cannot be opened reads as an empty string, so the tests compare with text that is
// not empty.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary object, closed at the end of the statement, so the text is in the file
// before the caller's next line. An existing file is emptied first and keeps its mode.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The span points into `text` and owns nothing. With a literal the string lives until the end of
// the full expression, long enough for a write() call in the same statement.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool replaceWith(const std::string& path, const std::string& text) {
    AtomicReplace r(path);
    // commit() is reached after a successful write alone. `r` is gone when the function returns,
    // so callers that list the folder next see it after cleanup.
    return r.write(bytesOf(text)) && r.commit();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Looks at the link itself if `path` is one. The mask keeps the set-id and sticky bits along with
// the permissions. A path that does not exist gives 0, since `st` starts zeroed.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets a file's modification time `seconds` into the past.
void age(const std::string& path, int seconds) {
    const std::time_t then = std::time(nullptr) - seconds;
    // The first entry is the access time, the second the modification time. The call that follows
    // changes a link's own times, not those of its target, which the sweep test needs for its
    // link.
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ::lutimes(path.c_str(), times);
}

class AtomicReplaceTest : public ::testing::Test {
protected:
    // The setting outlives the fixture, so a test that turned unnamed temporaries off, or stopped
    // early, would otherwise change the tests after it.
    void TearDown() override { AtomicReplace::allowUnnamedTemporaries(true); }
    TempDir dir;
};

TEST_F(AtomicReplaceTest, TargetChangesOnlyOnCommitAndNothingIsLeftBehind) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        AtomicReplace::allowUnnamedTemporaries(unnamed);
        const std::string target = dir.file("photo.jpg");
        put(target, "original");
        {
            // This block ends without commit(), so the destructor has to drop what was written and
            // leave the target as it was.
            AtomicReplace r(target);
            ASSERT_TRUE(r.ok());
            ASSERT_TRUE(r.write(bytesOf("half")));
            // A named temporary exists only while the write is under way.
            EXPECT_EQ(namesIn(dir.path()).size(), unnamed ? 1u : 2u);
            // The count covers named temporaries, which a signal handler would have to remove. An
            // unnamed one has no entry in the folder.
            EXPECT_EQ(platform::TemporaryFiles::count(), unnamed ? 0 : 1);
        }
        EXPECT_EQ(slurp(target), "original");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(platform::TemporaryFiles::count(), 0);

        ASSERT_TRUE(replaceWith(target, "new content"));
        EXPECT_EQ(slurp(target), "new content");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"photo.jpg"});
        EXPECT_EQ(platform::TemporaryFiles::count(), 0);
    }
}

TEST_F(AtomicReplaceTest, ANewFileCanBeMadeDurableBeforeItsOriginalGoes) {
    const std::string written = dir.file("photo.png");
    ASSERT_TRUE(replaceWith(written, "converted"));
    EXPECT_TRUE(AtomicReplace::makeDurable(written));
    EXPECT_FALSE(AtomicReplace::makeDurable(dir.file("missing.png")));
}

// Creating only: a file that is there, or that another process puts there
// while the new one is written, is never replaced; new files are made.
TEST_F(AtomicReplaceTest, CreateOnlyNeverReplacesAFileThatAppears) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        AtomicReplace::allowUnnamedTemporaries(unnamed);
        // Files from the first pass stay in the folder, so the second pass needs names of its own
        // for "late" and "fresh" to be missing at its start.
        const std::string there = dir.file(unnamed ? "there-u.jpg" : "there-n.jpg");
        const std::string late = dir.file(unnamed ? "late-u.jpg" : "late-n.jpg");
        const std::string fresh = dir.file(unnamed ? "fresh-u.jpg" : "fresh-n.jpg");
        put(there, "theirs");
        // Applies to each AtomicReplace made while this object lives, here until the end of the
        // loop body, without being passed to them.
        const AtomicReplace::CreateOnlyScope createOnly;
        {
            AtomicReplace r(there);
            // A file that is already there is refused in the constructor, before any bytes are
            // written.
            EXPECT_EQ(r.error(), ReplaceError::Exists);
        }
        {
            AtomicReplace r(late);
            ASSERT_TRUE(r.ok());
            ASSERT_TRUE(r.write(bytesOf("ours")));
            put(late, "theirs"); // another writer wins the race
            // The target was missing when `r` was made, so the constructor's check could not see
            // the other file. The final step itself must fail if the name is taken; a plain rename
            // would overwrite it.
            EXPECT_FALSE(r.commit());
            EXPECT_EQ(r.error(), ReplaceError::Exists);
        }
        {
            AtomicReplace r(fresh);
            ASSERT_TRUE(r.write(bytesOf("ours")));
            EXPECT_TRUE(r.commit());
        }
        EXPECT_EQ(slurp(there), "theirs");
        EXPECT_EQ(slurp(late), "theirs");
        EXPECT_EQ(slurp(fresh), "ours");
    }
    // Three names in each of two passes.
    EXPECT_EQ(namesIn(dir.path()).size(), 6u) << "a temporary file was left";
    // The scope ends with its block; replacing works again.
    EXPECT_TRUE(replaceWith(dir.file("there-u.jpg"), "replaced"));
}

TEST_F(AtomicReplaceTest, ReplacedFilesKeepTheirModeAndNewFilesFollowTheUmask) {
    // 0444 | 0200 is 0644, and 02775 carries the set-group-id bit, which must survive too. Each
    // mode lets the owner write, so the next round can refill the same file even without root.
    for (mode_t mode : {0600, 0640, 0755, 0444 | 0200, 02775}) {
        SCOPED_TRACE(mode);
        const std::string target = dir.file("kept");
        put(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(replaceWith(target, "new"));
        EXPECT_EQ(modeOf(target), mode);
    }
    // A new file starts from 0666, and a umask of 027 takes away group write and all rights of
    // others: 0640. The umask belongs to the process, so it is put back before the checks.
    const mode_t old = ::umask(027);
    EXPECT_TRUE(replaceWith(dir.file("fresh"), "x"));
    ::umask(old);
    EXPECT_EQ(modeOf(dir.file("fresh")), 0640u);

    // Secrets are private whatever was there before.
    put(dir.file("secret"), "old");
    ::chmod(dir.file("secret").c_str(), 0644);
    // Asks for 0666 on a file that has 0644, with the private flag set. The result must be 0600,
    // so the flag outweighs both the requested mode and the old one.
    AtomicReplace r(dir.file("secret"), platform::ReplaceOptions{0666, true});
    ASSERT_TRUE(r.write(bytesOf("token")) && r.commit());
    EXPECT_EQ(modeOf(dir.file("secret")), 0600u);
}

TEST_F(AtomicReplaceTest, OwnerAndGroupAreKeptWhereTheUserMaySetThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const std::string target = dir.file("theirs");
    put(target, "old");
    ASSERT_EQ(::chown(target.c_str(), testing_support::kUnprivilegedId, testing_support::kUnprivilegedId), 0);
    ASSERT_TRUE(replaceWith(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, testing_support::kUnprivilegedId);
    EXPECT_EQ(st.st_gid, testing_support::kUnprivilegedId);
}

struct LinkCase {
    const char* name;
    const char* linkText; ///< what the link "pic.jpg" in the folder holds
    const char* written;  ///< file that holds the new content, relative to the folder
};

class AtomicReplaceLinks : public AtomicReplaceTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AtomicReplaceLinks, WritesWhereTheLinkPointsAndLeavesTheLink) {
    const LinkCase& c = GetParam();
    fs::create_directories(dir.path() / "real");
    put(dir.file("real/photo.jpg"), "old");
    // A second link, so that "pic.jpg" can point to "hop" and reach the file in two steps.
    fs::create_symlink("real/photo.jpg", dir.path() / "hop");
    std::string linkText = c.linkText;
    // The temporary folder's path is known at run time only, so a leading '@' in the table stands
    // for it and makes the link absolute.
    if (linkText.front() == '@')
        linkText = dir.str() + "/" + linkText.substr(1);
    fs::create_symlink(linkText, dir.path() / "pic.jpg");

    ASSERT_TRUE(replaceWith(dir.file("pic.jpg"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "pic.jpg"));
    // The link's text must be the same as before. Replacing the link by a file, or writing it anew
    // with the resolved path, would fail here.
    EXPECT_EQ(fs::read_symlink(dir.path() / "pic.jpg").string(), linkText);
    EXPECT_EQ(slurp(dir.file(c.written)), "new");
}

// In the dangling case the folder "real" exists but "new.jpg" does not, so the write has to create
// the file the link names.
INSTANTIATE_TEST_SUITE_P(Cases, AtomicReplaceLinks,
                         ::testing::Values(LinkCase{"Relative", "real/photo.jpg", "real/photo.jpg"},
                                           LinkCase{"Absolute", "@real/photo.jpg", "real/photo.jpg"},
                                           LinkCase{"ThroughAnotherLink", "hop", "real/photo.jpg"},
                                           LinkCase{"Dangling", "real/new.jpg", "real/new.jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicReplaceTest, RefusesWhatIsNoOrdinaryFile) {
    fs::create_directory(dir.path() / "folder");
    // Opening a FIFO for writing waits until a reader comes, so code that opened the target before
    // checking its kind would hang here.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink("loop-b", dir.path() / "loop-a");
    fs::create_symlink("loop-a", dir.path() / "loop-b");
    // The last case names a folder that does not exist. It is not made on the way; the replacement
    // fails with CannotCreate.
    const struct {
        const char* name;
        ReplaceError expected;
    } cases[] = {{"folder", ReplaceError::NotAFile},
                 {"fifo", ReplaceError::NotAFile},
                 {"loop-a", ReplaceError::LinkLoop},
                 {"missing/x.png", ReplaceError::CannotCreate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicReplace r(dir.file(c.name));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.expected);
        // After a failed construction, write() and commit() must return false and leave the target
        // alone, so a caller may check the last result only.
        EXPECT_FALSE(r.write(bytesOf("x")));
        EXPECT_FALSE(r.commit());
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
}

// Temporary names do not grow with the target's, so every legal name works.
TEST_F(AtomicReplaceTest, NamesOfTheLongestLegalLengthCanBeWritten) {
    for (bool unnamed : {true, false}) {
        AtomicReplace::allowUnnamedTemporaries(unnamed);
        for (std::size_t length : {244u, 255u}) {
            // The suffix takes 4 of the characters: 240 letters and ".jpg" make 244. A temporary
            // named after the target with a suffix of its own would pass 255, the usual limit for
            // one name.
            const std::string target = dir.file(std::string(length - 4, unnamed ? 'u' : 'n') + ".jpg");
            put(target, "old");
            EXPECT_TRUE(replaceWith(target, "new")) << length;
            EXPECT_EQ(slurp(target), "new");
        }
    }
    EXPECT_FALSE(replaceWith(dir.file(std::string(256, 'x')), "new"));
    // Two lengths for each of two letters. The refused name of 256 characters has left nothing
    // behind.
    EXPECT_EQ(namesIn(dir.path()).size(), 4u);
}

// One state of folder and file, and whether the unprivileged user's replacement is expected to
// succeed.
struct Protection {
    const char* name;
    mode_t folderMode;
    mode_t fileMode; ///< 0: no file there before
    bool written;
};

class AtomicReplaceProtection : public AtomicReplaceTest, public ::testing::WithParamInterface<Protection> {};

// As an ordinary user, for whom the permissions hold.
TEST_P(AtomicReplaceProtection, WriteProtectedTargetsAndFoldersAreRefused) {
    const Protection& c = GetParam();
    const fs::path folder = dir.path() / "user";
    ASSERT_TRUE(testing_support::giveToUnprivileged(dir.path(), folder));
    const std::string target = (folder / "photo.jpg").string();
    if (c.fileMode != 0) {
        put(target, "old");
        ASSERT_EQ(::chown(target.c_str(), testing_support::kUnprivilegedId, testing_support::kUnprivilegedId),
                  0);
        ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
    }
    // Done last, because an ordinary user could not create the file in a folder of mode 0555.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

    // The lambda turns success into 0 and refusal into 1. Both outcomes are compared exactly, so
    // some other result from the helper fails the test as well.
    const int rc = testing_support::runUnprivileged([&] { return replaceWith(target, "new") ? 0 : 1; });
    EXPECT_EQ(rc, c.written ? 0 : 1);
    if (c.written || c.fileMode != 0) {
        EXPECT_EQ(slurp(target), c.written ? "new" : "old");
    }
    if (c.fileMode != 0) {
        EXPECT_EQ(modeOf(target), c.fileMode) << "the mode is kept either way";
    }
    // One name if the file was there before or has been written, none otherwise. A refused attempt
    // that left its temporary would add one.
    EXPECT_EQ(namesIn(folder).size(), c.fileMode != 0 || c.written ? 1u : 0u);
}

// A rename needs write permission on the folder alone, so it would replace a read-only file in a
// writable folder. That case shows that the file's own mode is checked too. A writable file in a
// read-only folder is refused although it could be overwritten in place.
INSTANTIATE_TEST_SUITE_P(Cases, AtomicReplaceProtection,
                         ::testing::Values(Protection{"WritableFile", 0755, 0644, true},
                                           Protection{"ReadOnlyFile", 0755, 0444, false},
                                           Protection{"ReadOnlyFileOfAPrivateFolder", 0700, 0400, false},
                                           Protection{"NewFileInReadOnlyFolder", 0555, 0, false},
                                           Protection{"WritableFileInReadOnlyFolder", 0555, 0644, false},
                                           Protection{"NewFile", 0755, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One state of folder, owner and file mode, and the answer mayRemove() is expected to give to the
// unprivileged user.
struct RemoveCase {
    const char* name;
    mode_t folderMode;
    bool fileIsTheUsers;
    mode_t fileMode;
    bool removable;
};

class FileAccessRemoval : public AtomicReplaceTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(FileAccessRemoval, FollowsWritePermissionFolderAndStickyBit) {
    const RemoveCase& c = GetParam();
    const fs::path folder = dir.path() / "user";
    ASSERT_TRUE(testing_support::giveToUnprivileged(dir.path(), folder));
    const std::string file = (folder / "a.jpg").string();
    put(file, "x");
    if (c.fileIsTheUsers) {
        ASSERT_EQ(::chown(file.c_str(), testing_support::kUnprivilegedId, testing_support::kUnprivilegedId),
                  0);
    }
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    // In a sticky folder a file may be removed by its owner or the folder's owner. Were the folder
    // still the user's, other people's files would be removable and the last case would prove
    // nothing.
    if (c.folderMode & S_ISVTX) { // a shared sticky folder belongs to someone else
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    // Here 1 means yes, unlike the replacement test where 0 is success. The question alone is
    // asked; the file is not removed.
    EXPECT_EQ(testing_support::runUnprivileged([&] { return platform::mayRemove(file) ? 1 : 0; }),
              c.removable ? 1 : 0);
}

// In the last case the file's mode of 0666 lets everyone write to it, but the user owns neither
// the file nor the sticky folder, so it may not be removed.
INSTANTIATE_TEST_SUITE_P(Cases, FileAccessRemoval,
                         ::testing::Values(RemoveCase{"OwnFile", 0755, true, 0644, true},
                                           RemoveCase{"WriteProtectedFile", 0755, true, 0444, false},
                                           RemoveCase{"ReadOnlyFolder", 0555, true, 0644, false},
                                           RemoveCase{"StickyFolderOwnFile", 01777, true, 0644, true},
                                           RemoveCase{"StickyFolderOthersFile", 01777, false, 0666, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicReplaceTest, SweepRemovesOnlyStaleTemporariesOfOurs) {
    // A name of ours has eight letters or digits between ".lumetra-" and ".tmp", or is a hidden
    // name ending in ".tmp-" and six characters. "short" has five and "Ab3dE5g!" a wrong
    // character, so both stay. The file aged 5 seconds fits the pattern but may belong to a write
    // still under way.
    const struct {
        const char* name;
        int ageSeconds;
        bool removed;
    } files[] = {{".lumetra-Ab3dE5gH.tmp", 120, true},
                 {".lumetra-Ab3dE5gX.tmp", 5, false},
                 {".photo.jpg.tmp-a1B2c3", 120, true},
                 {".lumetra-short.tmp", 120, false},
                 {"photo.jpg", 120, false},
                 {".hidden", 120, false},
                 {"photo.jpg.tmp-a1B2c3", 120, false},
                 {".lumetra-Ab3dE5g!.tmp", 120, false}};
    for (const auto& f : files) {
        put(dir.file(f.name), "x");
        age(dir.file(f.name), f.ageSeconds);
    }
    // Never a link or a folder, never another user's file.
    fs::create_symlink("photo.jpg", dir.path() / ".lumetra-LinkLink.tmp");
    // This name and the folder's below fit the pattern and are old enough, so their kind is the
    // one thing that can save them.
    age(dir.file(".lumetra-LinkLink.tmp"), 120);
    fs::create_directory(dir.path() / ".lumetra-FolderXx.tmp");
    age(dir.file(".lumetra-FolderXx.tmp"), 120);
    put(dir.file(".lumetra-OtherUsr.tmp"), "x");
    ASSERT_EQ(::chown(dir.file(".lumetra-OtherUsr.tmp").c_str(), testing_support::kUnprivilegedId, 0),
              ::geteuid() == 0 ? 0 : -1);
    age(dir.file(".lumetra-OtherUsr.tmp"), 120);

    EXPECT_EQ(AtomicReplace::sweepStaleTemporaries(dir.str()), 2);
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(dir.file(f.name)), !f.removed) << f.name;
    EXPECT_TRUE(fs::is_symlink(dir.path() / ".lumetra-LinkLink.tmp"));
    EXPECT_TRUE(fs::is_directory(dir.path() / ".lumetra-FolderXx.tmp"));
    if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(dir.file(".lumetra-OtherUsr.tmp")));
    }
    EXPECT_EQ(AtomicReplace::sweepStaleTemporaries(dir.file("missing")), 0);
}

// SIGINT and SIGTERM remove the named temporary files of the process, then
// end it as the signal would have.
TEST_F(AtomicReplaceTest, TerminatingSignalsRemoveTemporaryFiles) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Output still in the buffers would be copied into the child by fork() and could then be
        // printed twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports by exit code, since a failed assertion there would not reach the
        // parent: 3 means the setup failed, 4 that the signal did not end it. _exit() runs no
        // destructors, so neither `a` and `b` nor the fixture can clean the folder in place of the
        // signal handler.
        if (pid == 0) {
            // An unnamed temporary would leave nothing for the handler to remove. The setting
            // changes in the child's copy of the process alone.
            AtomicReplace::allowUnnamedTemporaries(false);
            AtomicReplace a(dir.file("a.jpg"));
            AtomicReplace b(dir.file("b.jpg"));
            // `b` has had nothing written to it, yet its temporary must be counted already, as a
            // signal may come at that moment.
            if (!a.write(bytesOf("partial")) || !b.ok() || platform::TemporaryFiles::count() != 2)
                ::_exit(3);
            ::kill(::getpid(), sig);
            ::_exit(4); // not reached when the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child must have died of the signal itself. A handler that removed the files and then
        // called exit() would fail here, and so would exit codes 3 and 4.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), sig);
        // Neither target existed before, so an empty folder means both temporaries are gone and
        // nothing was committed.
        EXPECT_TRUE(namesIn(dir.path()).empty());
    }
}

} // namespace
