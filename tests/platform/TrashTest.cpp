/*
 * Checks how files are put into the trash, by keep(), which adds a second name and leaves the
 * original, and by move(), which takes the original away. Each call gives back an entry with the
 * trashed file, its info file and an error; a kept entry that ends without commit() is undone. The
 * tests build a Trash from a data folder and a callback that names the top directory of a file's
 * volume, then look at the names, contents and modes on disk. Small helpers read the info file
 * back and undo its percent encoding.
 */
#include "platform/fs/Trash.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::Trash;
using platform::TrashError;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Makes the parent folders first, so that tests can name nested paths such as "one/a.jpg" without
// preparing them.
void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives 0 when the path cannot be examined, so comparing two results means something only if at
// least one file is known to exist.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Turns each "%" and the two hex digits after it into one byte: "a%20b" gives "a b", and the two
// groups of "%C3%9C" give the two bytes of one UTF-8 letter. A "%" with fewer than two characters
// after it is copied as it is; two that are not hex digits make std::stoi throw.
std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step then passes the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of `key` in a trash info file.
std::string infoValue(const std::string& info, const std::string& key) {
    // Takes the first line that starts with the key and an equals sign. For "Path=album/p.jpg" the
    // key has 4 characters, so the value begins at index 5.
    std::istringstream in(readText(info));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// Seconds between a DeletionDate (local time) and now.
double secondsAgo(const std::string& date) {
    std::tm tm {};
    // A date that does not parse counts as very old, so the caller's limit of 120 seconds fails
    // instead of passing by chance.
    if (!strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &tm))
        return 1e9;
    // strptime leaves this field alone; -1 makes mktime find out itself whether summer time
    // applies. With the 0 from above, dates in summer would be an hour off.
    tm.tm_isdst = -1;
    return std::difftime(std::time(nullptr), std::mktime(&tm));
}

// A trash whose home is below `dir`, on the same file system as the test's files.
Trash homeTrash(const TempDir& dir) {
    // The callback names a folder that is not expected to exist, so an entry found below
    // data/Trash got there by way of the home trash.
    return Trash(dir.file("data"), [](const std::string&) { return std::string("/nonexistent"); });
}

TEST(Trash, KeepsASecondNameWithItsInfoAndTheOriginalComesBack) {
    TempDir dir;
    // The space and the percent sign must be encoded in the info file's Path but stay as they are
    // in the name under files/.
    const std::string original = dir.file("pics/my photo%.jpg");
    writeText(original, "original bytes");
    const Trash trash = homeTrash(dir);

    platform::TrashEntry entry = trash.keep(original);
    ASSERT_TRUE(entry.valid()) << static_cast<int>(entry.error());
    EXPECT_EQ(entry.file(), dir.file("data/Trash/files/my photo%.jpg"));
    EXPECT_EQ(entry.info(), dir.file("data/Trash/info/my photo%.jpg.trashinfo"));
    EXPECT_EQ(inodeOf(entry.file()), inodeOf(original)) << "a hard link, not a copy";
    EXPECT_EQ(readText(entry.info()).rfind("[Trash Info]\n", 0), 0u);
    EXPECT_EQ(infoValue(entry.info(), "Path"), Trash::encodePath(fs::canonical(original).string()));
    EXPECT_EQ(decoded(infoValue(entry.info(), "Path")), fs::canonical(original).string());
    EXPECT_LT(std::abs(secondsAgo(infoValue(entry.info(), "DeletionDate"))), 120);
    entry.commit();

    // The original is replaced; "Restore" puts the trashed file back.
    const std::string replacement = dir.file("pics/.new");
    writeText(replacement, "new bytes");
    // A rename puts a new inode under the original name, and the old one lives on through its name
    // in the trash. Writing into the original in place would change both, since they are one file.
    ASSERT_EQ(std::rename(replacement.c_str(), original.c_str()), 0);
    EXPECT_EQ(readText(entry.file()), "original bytes");
    const std::string file = entry.file();
    ASSERT_EQ(std::rename(file.c_str(), original.c_str()), 0);
    EXPECT_EQ(readText(original), "original bytes");
}

TEST(Trash, AnEntryNotCommittedIsTakenBackWhole) {
    TempDir dir;
    const std::string original = dir.file("a.jpg");
    writeText(original, "x");
    const Trash trash = homeTrash(dir);
    std::string file;
    std::string info;
    {
        // The entry ends with this block without a commit, which must remove both the trashed name
        // and the info file. Their paths are copied out because the entry is gone when they are
        // checked.
        const platform::TrashEntry entry = trash.keep(original);
        ASSERT_TRUE(entry.valid());
        file = entry.file();
        info = entry.info();
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(info));
    EXPECT_EQ(readText(original), "x");

    platform::TrashEntry discarded = trash.keep(original);
    // An explicit discard does the same while the entry still exists; files/ and info/ themselves
    // stay, but empty.
    discarded.discard();
    EXPECT_TRUE(fs::is_empty(dir.file("data/Trash/files")));
    EXPECT_TRUE(fs::is_empty(dir.file("data/Trash/info")));
}

// Unlike a kept entry, a moved one stays without a commit: the trashed file is then the only name
// left, and undoing it at the end of the block would lose the data.
TEST(Trash, MovedFileLeavesItsPlaceAndStays) {
    TempDir dir;
    const std::string original = dir.file("scan.tif");
    writeText(original, "scan");
    // Has to be taken before the move, because fs::canonical throws for a path that no longer
    // exists.
    const std::string canonical = fs::canonical(original).string();
    std::string file;
    {
        const platform::TrashEntry entry = homeTrash(dir).move(original);
        ASSERT_TRUE(entry.valid());
        file = entry.file();
        EXPECT_EQ(decoded(infoValue(entry.info(), "Path")), canonical);
    }
    EXPECT_FALSE(fs::exists(original));
    EXPECT_EQ(readText(file), "scan");
}

TEST(Trash, NamesAlreadyTakenGetANumberBeforeTheExtension) {
    TempDir dir;
    const Trash trash = homeTrash(dir);
    struct Case {
        std::string file;
        std::string trashed;
    };
    // The order matters, as each name meets those trashed before it. Numbers start at 2 and go
    // before the last extension only, so "x.tar.gz" becomes "x.tar.2.gz". The dot that begins
    // ".hidden" does not start an extension, so there the number goes at the end.
    const Case cases[] = {{"one/a.jpg", "a.jpg"},       {"two/a.jpg", "a.2.jpg"}, {"three/a.jpg", "a.3.jpg"},
                          {"one/notes", "notes"},       {"two/notes", "notes.2"}, {"one/.hidden", ".hidden"},
                          {"two/.hidden", ".hidden.2"}, {"one/x.tar.gz", "x.tar.gz"}, {"two/x.tar.gz", "x.tar.2.gz"}};
    // Keeps the entries alive through the loop; an uncommitted one that ended early would free its
    // name for the next case. Growth of the vector passes entries to new storage, and that must
    // not undo them either.
    std::vector<platform::TrashEntry> entries;
    for (const Case& c : cases) {
        // Each file holds its own relative path, so the text read back from the trash tells which
        // of the equally named files was stored.
        writeText(dir.file(c.file), c.file);
        entries.push_back(trash.keep(dir.file(c.file)));
        ASSERT_TRUE(entries.back().valid()) << c.file;
        EXPECT_EQ(fs::path(entries.back().file()).filename(), c.trashed) << c.file;
        EXPECT_EQ(readText(entries.back().file()), c.file);
        EXPECT_EQ(decoded(infoValue(entries.back().info(), "Path")), fs::canonical(dir.file(c.file)).string());
    }
    // A file in files/ without its info file is passed over too.
    writeText(dir.file("data/Trash/files/b.jpg"), "stray");
    writeText(dir.file("b.jpg"), "b");
    const platform::TrashEntry b = trash.keep(dir.file("b.jpg"));
    EXPECT_EQ(fs::path(b.file()).filename(), "b.2.jpg");
    EXPECT_EQ(readText(dir.file("data/Trash/files/b.jpg")), "stray");
}

TEST(Trash, LongNamesAreCutSoTheInfoFileFits) {
    TempDir dir;
    const std::string name = std::string(240, 'n') + ".jpg";
    writeText(dir.file(name), "long");
    const platform::TrashEntry entry = homeTrash(dir).keep(dir.file(name));
    ASSERT_TRUE(entry.valid());
    // A file name may have 255 bytes on common Linux file systems. The info file's name is the
    // longer of the two by the 10 of ".trashinfo", so at most 245 remain for the trashed name, its
    // extension included. Path still holds the full original name.
    EXPECT_LE(fs::path(entry.info()).filename().string().size(), 255u);
    EXPECT_EQ(fs::path(entry.file()).extension(), ".jpg");
    EXPECT_EQ(decoded(infoValue(entry.info(), "Path")), fs::canonical(dir.file(name)).string());
}

// The entry takes its name and Path from the link's target, and the link itself stays where it is.
TEST(Trash, ALinkIsFollowedToTheFileItNames) {
    TempDir dir;
    writeText(dir.file("real/photo.jpg"), "real");
    fs::create_symlink(dir.file("real/photo.jpg"), dir.file("link.jpg"));
    const platform::TrashEntry entry = homeTrash(dir).keep(dir.file("link.jpg"));
    ASSERT_TRUE(entry.valid());
    EXPECT_EQ(fs::path(entry.file()).filename(), "photo.jpg");
    EXPECT_EQ(decoded(infoValue(entry.info(), "Path")), fs::canonical(dir.file("real/photo.jpg")).string());
    EXPECT_TRUE(fs::is_symlink(dir.file("link.jpg")));
}

// Files on another file system than the home: the trash at their top
// directory (here the test's folder stands for it).
struct TopCase {
    const char* label;
    const char* shared; ///< "" none, "sticky", "plain" (no sticky bit), "link" (a link to a sticky folder)
    // Relative to the top directory, with "UID" standing where the test puts the effective user
    // id.
    const char* expectedTrash;
};

class TopDirectoryTrash : public testing::TestWithParam<TopCase> {};

// The shared .Trash is used only if it is a real folder with the sticky bit, which keeps users
// from removing or renaming each other's entries. In the other cases the user gets a .Trash-UID
// folder of their own beside it.
TEST_P(TopDirectoryTrash, UsesTheSharedTrashOnlyWhenItIsSafe) {
    const TopCase& c = GetParam();
    TempDir dir;
    const std::string top = dir.file("volume");
    const std::string uid = std::to_string(::geteuid());
    writeText(dir.file("volume/album/p.jpg"), "p");
    const std::string shared = top + "/.Trash";
    const std::string kind = c.shared;
    if (kind == "sticky" || kind == "plain") {
        fs::create_directory(shared);
        ::chmod(shared.c_str(), kind == "sticky" ? 01777 : 0777);
    } else if (kind == "link") {
        fs::create_directory(dir.file("elsewhere"));
        ::chmod(dir.file("elsewhere").c_str(), 01777);
        fs::create_directory_symlink(dir.file("elsewhere"), shared);
    }
    const Trash trash("", [&top](const std::string&) { return top; });
    const platform::TrashEntry entry = trash.keep(dir.file("volume/album/p.jpg"));
    ASSERT_TRUE(entry.valid());
    std::string expected = c.expectedTrash;
    // For user 1000, ".Trash/UID" becomes ".Trash/1000". An expected value without "UID" would
    // make replace() throw, as find() then gives a position past the end.
    expected.replace(expected.find("UID"), 3, uid);
    EXPECT_EQ(entry.file(), top + "/" + expected + "/files/p.jpg");
    EXPECT_EQ(infoValue(entry.info(), "Path"), "album/p.jpg") << "relative to the top directory";
    struct stat st {};
    // lstat does not follow a link, so the mode is that of the trash folder itself. It must be
    // 0700, closed to other users, whatever the mode of the shared folder.
    ASSERT_EQ(::lstat((top + "/" + expected).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (kind == "link") {
        // Nothing may be written through the link, not even an empty folder for the user.
        EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TopDirectoryTrash,
                         testing::Values(TopCase{"NoSharedTrash", "", ".Trash-UID"},
                                         TopCase{"StickySharedTrash", "sticky", ".Trash/UID"},
                                         TopCase{"SharedTrashWithoutStickyBit", "plain", ".Trash-UID"},
                                         TopCase{"SharedTrashThatIsALink", "link", ".Trash-UID"}),
                         [](const testing::TestParamInfo<TopCase>& info) { return std::string(info.param.label); });

TEST(Trash, AFileOnAnotherFileSystemGoesToTheTrashThere) {
    TempDir dir;
    struct stat shm {};
    struct stat tmp {};
    // Also skips when the temporary folder is itself on /dev/shm, as both paths would then be on
    // one device and the test would show nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.str().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to write to";
    char pattern[] = "/dev/shm/lumetra-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // mkdtemp writes the real name over the X characters in place, so the pattern may be copied
    // only after the call.
    const std::string volume = pattern;
    writeText(volume + "/p.jpg", "p");
    const Trash trash(dir.file("data"), [&volume](const std::string&) { return volume; });
    const platform::TrashEntry entry = trash.keep(volume + "/p.jpg");
    // A plain EXPECT, so that a failure still lets the test reach the removal of the volume folder
    // at the end.
    EXPECT_TRUE(entry.valid());
    EXPECT_EQ(entry.file(), volume + "/.Trash-" + std::to_string(::geteuid()) + "/files/p.jpg");
    // The home trash must not even be created for a file it cannot take: a hard link cannot cross
    // file systems.
    EXPECT_FALSE(fs::exists(dir.file("data/Trash")));
    std::error_code ec;
    fs::remove_all(volume, ec);
}

TEST(Trash, NoTrashWhereNoneCanBeMade) {
    TempDir dir;
    writeText(dir.file("volume/p.jpg"), "p");
    // The place of the user's trash is taken by a file.
    writeText(dir.file("volume/.Trash-" + std::to_string(::geteuid())), "not a folder");
    const Trash top("", [&dir](const std::string&) { return dir.file("volume"); });
    platform::TrashEntry entry = top.keep(dir.file("volume/p.jpg"));
    EXPECT_FALSE(entry.valid());
    EXPECT_EQ(entry.error(), TrashError::NoTrash);

    // Now a file blocks the home trash as well; move() has to find this out before it touches the
    // original.
    writeText(dir.file("data/Trash"), "not a folder");
    entry = homeTrash(dir).move(dir.file("volume/p.jpg"));
    EXPECT_EQ(entry.error(), TrashError::NoTrash);
    EXPECT_EQ(readText(dir.file("volume/p.jpg")), "p") << "the file stays where it was";
}

// A folder and a missing path both come back as an invalid entry, not as an exception.
TEST(Trash, OnlyOrdinaryFilesAreTrashed) {
    TempDir dir;
    fs::create_directories(dir.file("folder"));
    EXPECT_FALSE(homeTrash(dir).keep(dir.file("folder")).valid());
    EXPECT_FALSE(homeTrash(dir).keep(dir.file("missing.jpg")).valid());
}

// An absolute XDG_DATA_HOME wins, while a relative one is ignored in favour of the folder below
// HOME. The blocks end one setting of the variable before the next begins.
TEST(Trash, DataHomeFollowsTheEnvironment) {
    const ScopedEnv home("HOME", "/home/ann");
    {
        const ScopedEnv xdg("XDG_DATA_HOME", "/data/ann");
        EXPECT_EQ(Trash::dataHome(), "/data/ann");
    }
    {
        const ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(Trash::dataHome(), "/home/ann/.local/share");
    }
    const ScopedEnv xdg("XDG_DATA_HOME", "");
    EXPECT_EQ(Trash::dataHome(), "/home/ann/.local/share");
}

TEST(Trash, TopDirectoryIsTheHighestFolderOnTheSameDevice) {
    TempDir dir;
    fs::create_directories(dir.file("a/b"));
    const std::string top = Trash::topDirectoryOf(dir.file("a/b"));
    struct stat folder {};
    struct stat found {};
    ASSERT_EQ(::stat(dir.file("a/b").c_str(), &folder), 0);
    ASSERT_EQ(::stat(top.c_str(), &found), 0);
    EXPECT_EQ(found.st_dev, folder.st_dev);
    // The slash added to top makes this a test of whole folder names: "/tmp/ab" begins with
    // "/tmp/a" but is not below it. The root already ends in a slash and gets no second one.
    EXPECT_EQ(fs::canonical(dir.file("a/b")).string().rfind(top == "/" ? "/" : top + "/", 0), 0u);
    // The parent must be on another device, or top would not be the highest folder; the root has
    // no parent to compare with.
    if (top != "/") {
        struct stat parent {};
        ASSERT_EQ(::stat(fs::path(top).parent_path().c_str(), &parent), 0);
        EXPECT_NE(parent.st_dev, found.st_dev);
    }
}

// Encoding works on bytes and leaves slashes alone: "Ü" is two bytes in UTF-8 and becomes
// "%C3%9C". The percent sign is encoded too, so "%1" turns into "%251" and decodes back without
// doubt.
TEST(Trash, PathsArePercentEncoded) {
    EXPECT_EQ(Trash::encodePath("/home/ann/Bilder/a b/Über%1.jpg"), "/home/ann/Bilder/a%20b/%C3%9Cber%251.jpg");
    EXPECT_EQ(Trash::encodePath("/x/[1]#?;&.jpg"), "/x/%5B1%5D%23%3F%3B%26.jpg");
    EXPECT_EQ(Trash::encodePath("/plain-name_1.~.JPG"), "/plain-name_1.~.JPG");
}

} // namespace
