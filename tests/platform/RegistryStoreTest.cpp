/*
 * Puts RegistryStore under the conditions a settings file meets in practice: several processes and
 * threads writing at once, writers killed midway, links, odd file types and oversized files. Child
 * processes are forked, act through RegistryKey or on the lock file directly, and report by exit
 * status, since their memory is not shared with the parent. The parent then judges the outcome
 * from the bytes on disk, mostly by parsing them afresh. Anything a child needs, such as the
 * environment or a pipe, has to be set up before the fork.
 */
#include "platform/registry/RegistryStore.h"

#include "OddFiles.h"
#include "TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::Hive;
using platform::RegistryFile;
using platform::RegistryKey;
using platform::RegistryStore;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

constexpr const char* kRoot = "Software\\Norvane\\Lumetra Pro\\2.5";

// A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `body` in a child process; its return value is the exit status.
pid_t runChild(const std::function<int()>& body) {
    // The child leaves through _exit, so it neither returns into the test runner nor unwinds the
    // fixture it inherited, whose destructors belong to the parent.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// Waits for the child and folds both ways of ending into one number: its exit code, or 128 plus
// the signal, so SIGKILL (9) gives 137. A failed wait gives -1.
int exitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A gate the children wait at, so that they start writing together.
class StartGate {
public:
    // The gate is a pipe through which no byte is sent. Readers block until the last copy of the
    // write end is closed, and then they all see the end of the file.
    StartGate() { ok_ = ::pipe(fds_) == 0; }
    ~StartGate() {
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;
    bool ok() const { return ok_; }
    void wait() {
        ::close(fds_[1]);
        // A waiting child has to give up its inherited write end first, or it would keep its own
        // read from ending. The -1 stops the destructor from closing the number a second time.
        fds_[1] = -1;
        char c;
        // Only an interrupted read is repeated; the end of the file returns 0 and leaves the loop.
        while (::read(fds_[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    // Closes the parent's write end. Children still on their way to wait() hold copies of their
    // own, so the first one there is released only when the others have arrived too.
    void open() {
        ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
    bool ok_ = false;
};

class RegistryStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv home{"HOME", dir.str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.str() + "/xdg"};
    ScopedEnv config{"LUMETRA_PRO_CONFIG_DIR", dir.str() + "/cfg"};

    // Parses the bytes directly instead of asking the store, so nothing it may have kept in memory
    // can hide a bad file.
    RegistryFile onDisk() const {
        return RegistryFile::parse(Hive::CurrentUser, readAll(RegistryStore::hivePath(Hive::CurrentUser)));
    }
};

// Opens the key anew for each value, so each round covers the full open and write. The number
// equals the index in the name, which lets a reader spot mixed-up values. Returns 0 or 1 to serve
// as an exit status, stopping at the first failure.
int writeNumbers(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
        if (!key || !key->writeNumber(prefix + std::to_string(i), static_cast<std::uint32_t>(i)))
            return 1;
    }
    return 0;
}

} // namespace

TEST_F(RegistryStoreTest, OneProcessWritesAnotherReads) {
    const pid_t writer = runChild([] {
        auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
        return key && key->writeNumber("Overwrite", 1) &&
                       key->writeText("CustomPath", "/home/ann/Pictures/Out")
                   ? 0
                   : 1;
    });
    ASSERT_EQ(exitStatus(writer), 0);

    const auto key = RegistryKey::openForReading(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    std::uint32_t overwrite = 0;
    EXPECT_TRUE(key->readNumber("Overwrite", overwrite));
    EXPECT_EQ(overwrite, 1u);
    EXPECT_EQ(key->readText("CustomPath", 260), "/home/ann/Pictures/Out");

    const std::string text = readAll(RegistryStore::hivePath(Hive::CurrentUser));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\n"
                        "\"Overwrite\"=dword:00000001\n"
                        "\"CustomPath\"=\"/home/ann/Pictures/Out\"\n"),
              std::string::npos);

    // And the other way round, through a process that had read the file
    // before the change.
    auto writerKey = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(writerKey);
    ASSERT_TRUE(writerKey->writeNumber("Overwrite", 0));
    const pid_t reader = runChild([] {
        // Starts at neither the old value 1 nor the new value 0, so success needs a real read of
        // the new one.
        std::uint32_t value = 7;
        const auto k = RegistryKey::openForReading(Hive::CurrentUser, kRoot);
        return k && k->readNumber("Overwrite", value) && value == 0 ? 0 : 1;
    });
    EXPECT_EQ(exitStatus(reader), 0);
}

TEST_F(RegistryStoreTest, ConcurrentWritersNeverLoseOrTearValues) {
    // Each write syncs the file to disk; a memory file system keeps the
    // thousand writes quick without changing what the lock must ensure.
    const bool shm = std::filesystem::is_directory("/dev/shm");
    ScopedEnv tmp("TMPDIR", shm ? "/dev/shm" : dir.str());
    TempDir fast;
    // Takes the place of the fixture's folder for this test. It has to come before the forks,
    // because children get a copy of the environment as it is at that moment.
    ScopedEnv fastConfig("LUMETRA_PRO_CONFIG_DIR", fast.str());
    StartGate gate;
    ASSERT_TRUE(gate.ok());
    // Both children are forked before the thread starts. A fork copies only the calling thread, so
    // a lock held by another one at that moment would stay locked in the child.
    const pid_t a = runChild([&] {
        gate.wait();
        return writeNumbers("a", 500);
    });
    const pid_t b = runChild([&] {
        gate.wait();
        return writeNumbers("b", 500);
    });
    // Threads of this process take the same lock as the other processes.
    std::thread thread([] { writeNumbers("t", 50); });
    gate.open();
    thread.join();
    ASSERT_EQ(exitStatus(a), 0);
    ASSERT_EQ(exitStatus(b), 0);

    const RegistryFile file = onDisk();
    EXPECT_EQ(file.skippedLines(), 0u);
    // 500 + 500 + 50 values. Each write reads the whole file and puts it back, so two writers
    // overlapping without the lock would drop values and lower this count.
    EXPECT_EQ(file.values(kRoot).size(), 1050u);
    for (const char* prefix : {"a", "b"})
        for (std::uint32_t i = 0; i < 500; ++i) {
            const auto v = file.value(kRoot, prefix + std::to_string(i));
            ASSERT_TRUE(v) << prefix << i;
            EXPECT_EQ(v->number, i);
        }
}

TEST_F(RegistryStoreTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    ASSERT_EQ(writeNumbers("seed", 1), 0);
    // Counts the values of earlier rounds without the seed. With 30 writes in the first round the
    // total is 0 + 1 + 30 = 31 and this becomes 30; 40 more in the next give 30 + 1 + 40 = 71.
    int previous = 0;
    for (int round = 0; round < 8; ++round) {
        const std::string prefix = "r" + std::to_string(round) + "_";
        // The count is far beyond what fits in the delay, so the kill lands while writing is under
        // way. The delay grows from 20 to 111 ms over the rounds to vary the moment.
        const pid_t writer = runChild([&] { return writeNumbers(prefix, 1000000); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 13 * round));
        ::kill(writer, SIGKILL);
        // Shows that the writer died by the signal and had not already stopped on a failed write.
        ASSERT_EQ(exitStatus(writer), 128 + SIGKILL);

        // Every completed write is there, in order, and nothing else.
        const RegistryFile file = onDisk();
        EXPECT_EQ(file.skippedLines(), 0u);
        std::size_t count = 0;
        // Stops at the first missing index. A gap would leave later values out of count but not
        // out of the total, and the comparison below would fail.
        while (file.value(kRoot, prefix + std::to_string(count)))
            ++count;
        const int total = static_cast<int>(file.values(kRoot).size());
        EXPECT_EQ(total, previous + 1 + static_cast<int>(count));
        previous = total - 1;
    }
    // The next writer gets the lock and clears whatever the dead left.
    ASSERT_EQ(writeNumbers("after", 1), 0);
    EXPECT_TRUE(onDisk().value(kRoot, "after0"));
    // A killed writer can leave its temporary file behind; after one more successful write none
    // may remain.
    int temps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(platform::settingsFolder()))
        temps += entry.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(temps, 0);
}

TEST_F(RegistryStoreTest, LeftoversOfADeadWriterDoNotBreakTheNextOne) {
    ASSERT_EQ(writeNumbers("n", 1), 0);
    const std::string folder = platform::settingsFolder();
    const std::string leftover = folder + "/.HKEY_CURRENT_USER.reg.tmp-Ab12Cd";
    // Half a section header, as a writer cut off midway would leave. It must not be taken for
    // content, and the next write has to remove it.
    std::ofstream(leftover) << "[HKEY_CURRENT_USER\\Half";

    // A process that took the lock and died without releasing it.
    const pid_t holder = runChild([&] {
        const int fd = ::open((folder + "/.registry.lock").c_str(), O_RDWR | O_CREAT, 0600);
        // The child exits without unlocking. The kernel drops a flock when its last descriptor
        // closes, so the lock file that stays on disk does not block anyone.
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 0 : 1;
    });
    ASSERT_EQ(exitStatus(holder), 0);

    ASSERT_EQ(writeNumbers("m", 1), 0);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    const RegistryFile file = onDisk();
    EXPECT_TRUE(file.value(kRoot, "n0"));
    EXPECT_TRUE(file.value(kRoot, "m0"));
    EXPECT_FALSE(file.hasKey("Half"));
}

TEST_F(RegistryStoreTest, AHiveThatIsALinkIsWrittenThroughAndStaysALink) {
    // Settings kept under version control elsewhere are linked into place.
    const std::string kept = dir.str() + "/dotfiles/lumetra.reg";
    std::filesystem::create_directories(dir.str() + "/dotfiles");
    ASSERT_EQ(writeNumbers("n", 1), 0);
    const std::string path = RegistryStore::hivePath(Hive::CurrentUser);
    std::filesystem::rename(path, kept);
    // From here the hive path is only a link. Renaming a new file over it would replace the link
    // and leave the target outdated, so the write has to land on the target.
    std::filesystem::create_symlink(kept, path);

    ASSERT_EQ(writeNumbers("m", 1), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Reads the target by its own name: n0 came with the moved file, and m0 can only have got
    // there through the link.
    const RegistryFile file = RegistryFile::parse(Hive::CurrentUser, readAll(kept));
    EXPECT_TRUE(file.value(kRoot, "n0"));
    EXPECT_TRUE(file.value(kRoot, "m0"));
}

TEST_F(RegistryStoreTest, AWriterWaitsForALiveLockHolder) {
    ASSERT_EQ(writeNumbers("n", 1), 0);
    const std::string folder = platform::settingsFolder();
    StartGate locked;
    // Tells the parent that the lock is held. Without it the write below could run before the
    // child had taken the lock, and would not have to wait.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = runChild([&] {
        const int fd = ::open((folder + "/.registry.lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 1;
        // Change the file while holding the lock, as a writer would.
        std::ofstream(folder + "/x");
        if (::write(ready[1], "r", 1) != 1)
            return 1;
        // The lock is held for the whole sleep and released by the exit.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    });
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(writeNumbers("m", 1), 0);
    // The clock starts after the ready byte has been read, when part of the 300 ms may already be
    // gone, so 100 ms of slack is allowed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(exitStatus(holder), 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(onDisk().value(kRoot, "m0"));
}

TEST_F(RegistryStoreTest, ModifyThatChangesNothingLeavesTheFileAlone) {
    ASSERT_EQ(writeNumbers("n", 1), 0);
    const std::string path = RegistryStore::hivePath(Hive::CurrentUser);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The callback's false means there is nothing to save, and modify passes that on as its own
    // result.
    EXPECT_FALSE(RegistryStore::modify(Hive::CurrentUser, [](RegistryFile&) { return false; }));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Replacing the file by a rename would give the path a new inode, so the same number shows
    // that no new file was put in place.
    EXPECT_EQ(before.st_ino, after.st_ino);
    // Opening an existing key for writing does not rewrite the file either.
    ASSERT_TRUE(RegistryKey::openForWriting(Hive::CurrentUser, kRoot));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// A FIFO, a folder or /dev/zero in the hive's place: reading gives the
// defaults at once, a write is refused and leaves the odd file alone, and
// stderr says why.
class RegistryStoreOddHive : public RegistryStoreTest,
                             public testing::WithParamInterface<testing_support::OddFile> {};

TEST_P(RegistryStoreOddHive, IsRefusedAtOnceAndNeverReplaced) {
    const std::string path = RegistryStore::hivePath(Hive::CurrentUser);
    std::filesystem::create_directories(platform::settingsFolder());
    ASSERT_TRUE(testing_support::makeOddFile(GetParam(), path));
    // Opening a FIFO without a writer can block for good, and /dev/zero never ends. The limit on
    // the child turns such a hang into a failed test.
    const int status = testing_support::runInChildWithin(10, [&] {
        testing::internal::CaptureStderr();
        const auto file = RegistryStore::load(Hive::CurrentUser);
        const bool written = RegistryStore::modify(Hive::CurrentUser, [](RegistryFile& f) {
            return f.setValue(kRoot,
                              platform::RegistryValue{"Overwrite", platform::ValueKind::Number, 1, {}});
        });
        const std::string said = testing::internal::GetCapturedStderr();
        const char* cause =
            GetParam() == testing_support::OddFile::Folder ? "is a folder" : "is not a regular file";
        // A refused load still returns a file object, just without keys, so callers get defaults.
        // The message has to name both the path and the cause, and a folder has its own wording.
        return file && !file->hasKey(kRoot) && !written && said.find(path) != std::string::npos &&
               said.find(cause) != std::string::npos;
    });
    EXPECT_EQ(status, 0);
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the odd file was replaced";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegistryStoreOddHive,
                         testing::Values(testing_support::OddFile::Fifo, testing_support::OddFile::Folder,
                                         testing_support::OddFile::DevZero),
                         [](const auto& info) {
                             // The result becomes part of the test name, so it has to be unique
                             // and limited to characters the framework accepts.
                             return std::string(testing_support::oddFileName(info.param));
                         });

TEST_F(RegistryStoreTest, AHiveBeyondTheSizeCapIsNeitherReadNorOverwritten) {
    const std::string path = RegistryStore::hivePath(Hive::CurrentUser);
    std::filesystem::create_directories(platform::settingsFolder());
    {
        // The inner block closes the stream, so the file has its full size before it is loaded.
        std::ofstream out(path, std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" << kRoot << "]\n";
        // The filler alone equals the cap, and the header lines push the file over it. The key
        // stands in front of the filler, so not finding it shows that the file was refused as a
        // whole and not read up to the limit.
        out << std::string(RegistryStore::kMaxFileSize, ';') << "\n";
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RegistryStore::load(Hive::CurrentUser)->hasKey(kRoot));
    EXPECT_EQ(writeNumbers("n", 1), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is too large"), std::string::npos);
    // Still over the cap, so the failed write did not put a small new hive in its place.
    EXPECT_GT(std::filesystem::file_size(path), RegistryStore::kMaxFileSize);
}
