/*
 * Checks the file layer beneath the codecs: reading a source, replacing a file in one step, and
 * the destination that writes to either a file or memory. The write tests follow one pattern: put
 * old content in place, write through the class under test, let it commit, fail or go out of
 * scope, then look at the target and count the folder's entries. The count shows whether a
 * temporary file was left behind.
 */
#include "imaging/io/AtomicFile.h"
#include "imaging/io/Dest.h"
#include "imaging/io/Source.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using imaging::AtomicFile;
using imaging::Source;
using testing_support::TempDir;

namespace {

// A file that cannot be opened reads as an empty string, so a missing target shows up as a content
// mismatch.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t entries(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

} // namespace

TEST(SourceTest, ReadsFilesAndRefusesFoldersAndMissingPaths) {
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, so the bytes are in the file
    // before it is opened for reading.
    std::ofstream(dir.file("a.bin"), std::ios::binary) << "abc";
    auto src = Source::openFile(dir.file("a.bin"));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->size(), 3u);
    // Position 3 is the end of a 3-byte file and is a valid place to seek to; 4 is past it. The
    // refused seek leaves nothing to read, as the position is still the end.
    EXPECT_TRUE(src->seek(3));
    EXPECT_FALSE(src->seek(4));
    EXPECT_EQ(src->remaining().size(), 0u);

    EXPECT_FALSE(Source::openFile(dir.file("missing")));
    EXPECT_EQ(imaging::lastError(), imaging::Error::CannotOpen);
    // Reading never creates what it looks for.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_FALSE(Source::openFile(dir.str()));

    std::ofstream(dir.file("empty"), std::ios::binary);
    auto empty = Source::openFile(dir.file("empty"));
    // An empty file opens as a source of size 0, unlike a missing one, which gives no source at
    // all.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
}

TEST(AtomicFileTest, ReplacesTheTargetOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.file("photo.jpg");
    std::ofstream(target, std::ios::binary) << "original";
    ::chmod(target.c_str(), 0640);
    {
        // The inner scope matters: the destructor discards the unfinished write, so the target and
        // the folder can only be checked after the closing brace.
        AtomicFile f(target);
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.write("half", 4));
        // Abandoned without commit: the original stays and no stray file is left.
    }
    EXPECT_EQ(slurp(target), "original");
    EXPECT_EQ(entries(dir.path()), 1u);

    const std::string text = "new content";
    ASSERT_TRUE(AtomicFile::writeAll(target, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(slurp(target), text);
    EXPECT_EQ(entries(dir.path()), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions. They must still be the 0640
    // set before the replacement, although the content is new.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
}

TEST(AtomicFileTest, UnwritableFolderFailsCleanly) {
    TempDir dir;
    // The parent folders do not exist, so construction already fails. Later calls must return
    // false rather than crash.
    AtomicFile f(dir.file("no/such/folder/x.png"));
    EXPECT_FALSE(f.ok());
    EXPECT_FALSE(f.write("x", 1));
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(imaging::lastError(), imaging::Error::WriteFailed);
}

TEST(DestTest, FileTargetChangesOnlyWhenEveryWriteSucceeded) {
    TempDir dir;
    const std::string target = dir.file("out.bmp");
    std::ofstream(target, std::ios::binary) << "old";
    {
        auto dest = imaging::Dest::openFile(target);
        ASSERT_TRUE(dest);
        ASSERT_TRUE(dest->write("new", 3));
        // Marks the destination as failed after a write that succeeded. From here on writes are
        // refused and close reports failure, so the old content survives.
        dest->fail(imaging::Error::Corrupt);
        EXPECT_FALSE(dest->write("more", 4));
        EXPECT_FALSE(dest->close());
    }
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(entries(dir.path()), 1u);

    // The same target can be opened again after the failed attempt, and this time close puts the
    // new bytes in place.
    auto dest = imaging::Dest::openFile(target);
    ASSERT_TRUE(dest);
    ASSERT_TRUE(dest->write("new", 3));
    EXPECT_EQ(dest->size(), 3u);
    EXPECT_TRUE(dest->close());
    EXPECT_EQ(slurp(target), "new");

    auto mem = imaging::Dest::openMemory();
    mem->write("ab", 2);
    // The bytes of a memory destination can still be read after it is closed.
    EXPECT_TRUE(mem->close());
    EXPECT_EQ(mem->memory().size(), 2u);
}
