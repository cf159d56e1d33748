/*
 * Checks RegistryKey against real hive files, using its own calls on one side and raw reads and
 * writes of the .reg text on the other. The fixture points the three folder variables into a
 * temporary directory before a test body runs, so the user's own settings play no part. A typical
 * test opens a key for writing, stores values, then looks at the result through the key, through a
 * second key or in the file's bytes. Key objects hold no private snapshot that may go stale:
 * several tests change the file behind an open key and expect its next read to follow.
 */
#include "platform/registry/RegistryKey.h"

#include "TempDir.h"
#include "platform/registry/RegistryStore.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using platform::Hive;
using platform::RegistryKey;
using platform::RegistryStore;
using platform::RegistryValue;
using platform::ValueKind;
using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

constexpr const char* kRoot = "Software\\Norvane\\Lumetra Pro\\2.5";

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// search and not as an exception.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes have reached the
// file before the caller goes on. Truncating keeps the same inode, unlike replacing the file by a
// rename.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class RegistryKeyTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below call dir.str(), and reverse destruction
    // takes down the ScopedEnv members before the folder.
    TempDir dir;
    ScopedEnv home{"HOME", dir.str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.str() + "/xdg"};
    ScopedEnv config{"LUMETRA_PRO_CONFIG_DIR", dir.str() + "/cfg"};

    // Worked out anew on each call, so it follows a ScopedEnv that a test sets later.
    std::string hiveFile() const { return RegistryStore::hivePath(Hive::CurrentUser); }
};

} // namespace

TEST_F(RegistryKeyTest, SettingsFolderFollowsTheEnvironment) {
    EXPECT_EQ(platform::settingsFolder(), dir.str() + "/cfg");
    {
        ScopedEnv trailing("LUMETRA_PRO_CONFIG_DIR", dir.str() + "/other//");
        // Both trailing slashes go: ".../other//" becomes ".../other".
        EXPECT_EQ(platform::settingsFolder(), dir.str() + "/other");
    }
    // An empty variable counts as not set, so the lookup falls through to XDG_CONFIG_HOME with
    // "/lumetra-pro" added.
    ScopedEnv unset("LUMETRA_PRO_CONFIG_DIR", "");
    EXPECT_EQ(platform::settingsFolder(), dir.str() + "/xdg/lumetra-pro");
    EXPECT_EQ(RegistryStore::hivePath(Hive::ClassesRoot),
              dir.str() + "/xdg/lumetra-pro/HKEY_CLASSES_ROOT.reg");
}

TEST_F(RegistryKeyTest, MissingKeyIsAFirstRunAndWritingCreatesParents) {
    EXPECT_FALSE(RegistryKey::openForReading(Hive::CurrentUser, kRoot));
    EXPECT_FALSE(RegistryKey::exists(Hive::CurrentUser, "Software"));

    auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->writable());
    // Only the full path was opened, yet its parent exists, and the lookup ignores case.
    EXPECT_TRUE(RegistryKey::exists(Hive::CurrentUser, "software\\NORVANE"));
    ASSERT_TRUE(key->writeNumber("Overwrite", 1));
    ASSERT_TRUE(key->writeText("CustomPath", "/home/ann/Out"));
    key->close();
    EXPECT_FALSE(key->writeNumber("Overwrite", 0)) << "a closed key";

    // The folder and files are the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(platform::settingsFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(hiveFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(readAll(hiveFile())
                  .find("[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\n"
                        "\"Overwrite\"=dword:00000001\n\"CustomPath\"=\"/home/ann/Out\"\n"),
              std::string::npos);

    const auto reader = RegistryKey::openForReading(Hive::CurrentUser, "SOFTWARE\\norvane\\lumetra pro\\2.5");
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->writable());
    // Starts at 7 to keep the outcomes apart: 7 would mean nothing was stored in n, 0 that the
    // write on the closed key got through.
    std::uint32_t n = 7;
    EXPECT_TRUE(reader->readNumber("overwrite", n));
    EXPECT_EQ(n, 1u);
    // A copy keeps the access mode of the key it was made from, so copying cannot turn a reader
    // into a writer.
    auto copy = *reader;
    EXPECT_FALSE(copy.writeNumber("Overwrite", 0)) << "opened for reading";
    EXPECT_FALSE(RegistryKey::exists(Hive::ClassesRoot, kRoot)) << "hives are separate";
}

TEST_F(RegistryKeyTest, ReadNumberKeepsTheVariableUnlessANumberIsThere) {
    auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    key->writeNumber("Number", 42);
    key->writeText("Text", "42");
    // Appends a second section with the same header while the key is open. The parser has to merge
    // it with the first one, and the key has to notice the new content.
    writeFile(hiveFile(), readAll(hiveFile()) + "[HKEY_CURRENT_USER\\" + kRoot +
                              "]\n\"Short\"=hex(4):01,02\n\"Binary\"=hex:01,02,03,04\n");
    // A number needs both the right type and the right size. "Short" has the number type, 4, but
    // two bytes; "Binary" has four bytes but the wrong type; the text "42" is not converted.
    struct Case {
        const char* name;
        bool found;
        std::uint32_t expected;
    } cases[] = {{"Number", true, 42},  {"NUMBER", true, 42}, {"Text", false, 5},
                 {"Missing", false, 5}, {"Short", false, 5},  {"Binary", false, 5}};
    for (const auto& c : cases) {
        // Reset for each case, so a failed read that touched the variable would show as something
        // other than 5.
        std::uint32_t value = 5;
        EXPECT_EQ(key->readNumber(c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST_F(RegistryKeyTest, ReadTextHonoursTheReadersCapacity) {
    auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    const std::string camera = "\xF0\x9F\x93\xB7"; // two UTF-16 code units
    key->writeText("Path259", std::string(259, 'p'));
    key->writeText("Path260", std::string(260, 'p'));
    // 258 letters plus the two units of the camera make 260, and the terminator makes 261.
    // Counting characters instead would give 260 and wrongly let it fit the smaller buffer.
    key->writeText("Camera", std::string(258, 'c') + camera);
    // Two letters are swapped for one two-byte character, leaving 257 plain ones. The expected
    // value below starts from 258 and swaps one, which gives the same string.
    key->writeText("Umlauts", std::string(259, 'u').replace(0, 2, "\xC3\xBC"));
    key->writeText("Plain", "abc");
    key->writeText("Empty", "");
    key->writeText("Lines", "one\r\ntwo\n");
    key->writeNumber("Number", 1);
    // Capacity counts UTF-16 units including the terminator: "abc" fits in 4 but not in 3. Text
    // that does not fit comes back empty, not cut short, so the result alone does not tell it from
    // a missing, empty or non-text value.
    struct Case {
        const char* name;
        std::size_t capacity;
        std::string expected;
    } cases[] = {
        {"Path259", 260, std::string(259, 'p')},
        {"Path260", 260, ""},
        {"Path260", 261, std::string(260, 'p')},
        {"Camera", 260, ""},
        {"Camera", 261, std::string(258, 'c') + camera},
        {"Umlauts", 260, std::string(258, 'u').replace(0, 1, "\xC3\xBC")},
        {"Plain", 260, "abc"},
        {"Plain", 4, "abc"},
        {"Plain", 3, ""},
        {"Empty", 260, ""},
        {"Lines", 260, "one\r\ntwo\n"},
        {"Number", 260, ""},
        {"Missing", 260, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(key->readText(c.name, c.capacity), c.expected) << c.name << " in " << c.capacity;
    // Stored without terminator, in the plain export form.
    EXPECT_NE(readAll(hiveFile()).find("\"Plain\"=\"abc\"\n"), std::string::npos);
}

TEST_F(RegistryKeyTest, ValuesSubkeysAndDeletion) {
    auto key = RegistryKey::openForWriting(Hive::CurrentUser, "Software\\Norvane\\Lumetra Pro");
    ASSERT_TRUE(key);
    for (const char* version : {"2.5", "10.0", "2.3", "1.1"})
        ASSERT_TRUE(RegistryKey::openForWriting(Hive::CurrentUser,
                                                std::string("Software\\Norvane\\Lumetra Pro\\") + version));
    // The order is that of text, not of version numbers or creation: "10.0" comes before "2.3"
    // because '1' sorts before '2'.
    EXPECT_EQ(key->subkeys(), (std::vector<std::string>{"1.1", "10.0", "2.3", "2.5"}));

    key->writeNumber("b", 2);
    key->writeText("a", "x");
    RegistryValue v;
    // The empty name is the key's default value, which is stored and listed like a named one.
    v.name = "";
    v.kind = ValueKind::Text;
    v.text = "default";
    key->writeValue(v);
    const auto values = key->values();
    ASSERT_EQ(values.size(), 3u);
    // Values keep the order they were written in, so "b" stays ahead of "a", unlike the sorted
    // subkeys.
    EXPECT_EQ(values[0].name, "b");
    EXPECT_EQ(values[2].text, "default");
    EXPECT_TRUE(key->readValue("A"));

    EXPECT_TRUE(key->deleteValue("B"));
    // The call above already removed it under another case, and deleting a missing value reports
    // false.
    EXPECT_FALSE(key->deleteValue("b"));
    EXPECT_EQ(key->values().size(), 2u);

    EXPECT_TRUE(RegistryKey::deleteKey(Hive::CurrentUser, "Software\\Norvane\\Lumetra Pro\\2.3"));
    // Deleting a key that does not exist counts as success, unlike deleting a missing value. The
    // empty path, which would mean the whole hive, is refused.
    EXPECT_TRUE(RegistryKey::deleteKey(Hive::CurrentUser, "Software\\Nothing"));
    EXPECT_FALSE(RegistryKey::deleteKey(Hive::CurrentUser, ""));
    EXPECT_EQ(key->subkeys(), (std::vector<std::string>{"1.1", "10.0", "2.5"}));

    // Writing through a key that another process removed brings it back.
    const auto gone = RegistryKey::openForWriting(Hive::CurrentUser, "Software\\Temp");
    ASSERT_TRUE(gone);
    RegistryKey::deleteKey(Hive::CurrentUser, "Software\\Temp");
    std::uint32_t n = 0;
    EXPECT_FALSE(gone->readNumber("n", n));
    auto again = *gone;
    EXPECT_TRUE(again.writeNumber("n", 3));
    EXPECT_TRUE(RegistryKey::exists(Hive::CurrentUser, "Software\\Temp"));

    // The literal holds two backslashes in a row, so the path has an empty part in the middle and
    // is rejected. A line break in a value name is rejected too, as it would split the entry in
    // the line-based file.
    EXPECT_FALSE(RegistryKey::openForWriting(Hive::CurrentUser, "Bad\\\\Path"));
    EXPECT_FALSE(again.writeNumber("line\nbreak", 1));
}

TEST_F(RegistryKeyTest, HandEditedFileKeepsEveryReadableValueOnTheNextWrite) {
    ::mkdir(platform::settingsFolder().c_str(), 0700);
    writeFile(hiveFile(), "Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
                          "\"JpegQuality\"=dword:32\r\n"
                          "this line is garbage\r\n"
                          "\"CustomPath\"=\"C:\\Bilder\"\r\n"
                          "\"Broken\"=dword:zz\r\n"
                          "\"Expand\"=hex(2):25,00,00,00\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5\\Sub]\r\n"
                          "\"Deep\"=\"yes\"\r\n");
    auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    std::uint32_t quality = 0;
    EXPECT_TRUE(key->readNumber("JpegQuality", quality));
    // The digits are hexadecimal and may be fewer than eight: 32 is 3 * 16 + 2 = 50. The next
    // write pads them to 00000032.
    EXPECT_EQ(quality, 50u);
    EXPECT_EQ(key->readText("CustomPath", 260), "C:\\Bilder");

    // One write puts out the whole hive again. Unreadable lines are dropped, while values of other
    // keys and of types the test never reads must survive.
    ASSERT_TRUE(key->writeNumber("Overwrite", 1));
    const std::string after = readAll(hiveFile());
    EXPECT_EQ(after.find("garbage"), std::string::npos);
    EXPECT_EQ(after.find("Broken"), std::string::npos);
    for (const char* kept :
         {"\"JpegQuality\"=dword:00000032", "\"CustomPath\"=\"C:\\\\Bilder\"",
          "\"Expand\"=hex(2):25,00,00,00", "\"Deep\"=\"yes\"", "\"Overwrite\"=dword:00000001"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
}

TEST_F(RegistryKeyTest, AFileThatCannotBeReadIsNeverOverwritten) {
    // A folder where the hive file should be stands for any file that
    // cannot be read (an I/O error, a file too large to be ours).
    ASSERT_EQ(::mkdir(platform::settingsFolder().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(hiveFile().c_str(), 0700), 0);
    // Gives the folder contents, so the last check can tell whether the refused open disturbed
    // them.
    writeFile(hiveFile() + "/keep", "data");
    EXPECT_FALSE(RegistryKey::openForReading(Hive::CurrentUser, kRoot));
    EXPECT_FALSE(RegistryKey::openForWriting(Hive::CurrentUser, kRoot));
    EXPECT_EQ(readAll(hiveFile() + "/keep"), "data");
}

TEST_F(RegistryKeyTest, UnwritableFolderFailsQuietly) {
    // A file where a parent folder should be stops even root.
    writeFile(dir.file("plain"), "x");
    {
        ScopedEnv blocked("LUMETRA_PRO_CONFIG_DIR", dir.file("plain") + "/cfg");
        EXPECT_FALSE(RegistryKey::openForWriting(Hive::CurrentUser, kRoot));
        EXPECT_FALSE(RegistryKey::openForReading(Hive::CurrentUser, kRoot));
    }
    // Root ignores permission bits, so a folder without write permission proves nothing there.
    if (::geteuid() != 0) {
        ASSERT_EQ(::mkdir(platform::settingsFolder().c_str(), 0500), 0);
        EXPECT_FALSE(RegistryKey::openForWriting(Hive::CurrentUser, kRoot));
        ::chmod(platform::settingsFolder().c_str(), 0700);
    }
}

TEST_F(RegistryKeyTest, ReadersSeeFilesReplacedBehindTheirBack) {
    auto key = RegistryKey::openForWriting(Hive::CurrentUser, kRoot);
    ASSERT_TRUE(key);
    key->writeNumber("N", 1);
    std::uint32_t n = 0;
    ASSERT_TRUE(key->readNumber("N", n));

    // Another program rewrites the file in place, same size.
    std::string text = readAll(hiveFile());
    const auto at = text.find("dword:00000001");
    ASSERT_NE(at, std::string::npos);
    // Both strings are 14 characters long, so size and inode stay the same, and a cache that
    // compared only those would still answer 1.
    text.replace(at, 14, "dword:00000002");
    writeFile(hiveFile(), text);
    ASSERT_TRUE(key->readNumber("N", n));
    EXPECT_EQ(n, 2u);

    ::unlink(hiveFile().c_str());
    // With the file gone the open key reads as if it had no values, and no older copy is served.
    EXPECT_FALSE(key->readNumber("N", n));
    EXPECT_FALSE(RegistryKey::exists(Hive::CurrentUser, kRoot));
}
