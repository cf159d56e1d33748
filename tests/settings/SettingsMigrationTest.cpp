/*
 * Drives the copying of settings from earlier version keys to the 2.5 key, using a real hive file
 * in a throwaway folder. Most cases are table rows: the row's hive text is seeded, one of the two
 * checks runs, and the registry is compared with the expected values. The single tests cover
 * repeated runs, raw value kinds, a missing source, a blocked store, copying a key into itself and
 * the conversion between version numbers and key names. Seeding has to come before the check,
 * because it replaces the whole hive file.
 */
#include "settings/SettingsMigration.h"

#include "SettingsFixture.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <clocale>
#include <gtest/gtest.h>

using settings::SettingsMigration;

namespace {

const std::string kProduct = "Software\\Norvane\\Lumetra Pro";
const std::string kRoot = kProduct + "\\2.5";

// Selects the entry point under test. The two differ for a 2.5 key without the marker: Full still
// copies an earlier version into it, while VersionKey leaves it alone when 2.5 is the last version
// key.
enum class Check { Full, VersionKey };

// A value expected below the settings root: "n:5" a number, "t:x" a text,
// "-" absent.
struct Expect {
    std::string key; // relative to the settings root
    std::string name;
    std::string value;
};

struct MigrationCase {
    const char* name;
    std::string before; // hive content below [HKEY_CURRENT_USER\Software\Norvane\Lumetra Pro\...]
    Check check;
    // Whether the 2.5 key exists afterwards. It stays absent where no source was found, as with an
    // empty hive or with 2.2 as the only version.
    bool rootAfter;
    std::vector<Expect> expected;
};

// The values are passed without a final line break, which is added here so that a following
// section header starts on its own line.
std::string section(const std::string& version, const std::string& values) {
    return "[HKEY_CURRENT_USER\\" + kProduct + "\\" + version + "]\n" + values + "\n";
}

class SettingsMigrationTest : public testing_support::SettingsFixture {
protected:
    platform::ScriptedUserInterface ui;
    // Holds on to the scripted interface above, so ui has to be declared first and is destroyed
    // last.
    SettingsMigration migration{ui};

    void seed(const std::string& body) {
        writeFile(platform::RegistryStore::hivePath(platform::Hive::CurrentUser),
                  "Windows Registry Editor Version 5.00\n\n" + body);
    }

    static void expectValue(const Expect& e) {
        // An empty key means the settings root itself, which avoids a path ending in a backslash.
        const std::string path = e.key.empty() ? kRoot : kRoot + "\\" + e.key;
        const auto key = platform::RegistryKey::openForReading(platform::Hive::CurrentUser, path);
        // A key that cannot be opened counts as an absent value, so "-" also passes when the whole
        // key is missing.
        const auto v = key ? key->readValue(e.name) : std::nullopt;
        // Names are cut to 20 characters because one case uses a name of 256, which would swamp
        // the failure text.
        const std::string where = path + " " + e.name.substr(0, 20);
        if (e.value == "-") {
            EXPECT_FALSE(v) << where;
            return;
        }
        // A fatal assertion leaves only this helper, before v is dereferenced; the caller goes on
        // with its next expected value.
        ASSERT_TRUE(v) << where;
        if (e.value.rfind("n:", 0) == 0) {
            ASSERT_EQ(v->kind, platform::ValueKind::Number) << where;
            EXPECT_EQ(v->number, std::stoul(e.value.substr(2))) << where;
        } else {
            ASSERT_EQ(v->kind, platform::ValueKind::Text) << where;
            EXPECT_EQ(v->text, e.value.substr(2)) << where;
        }
    }
};

class MigrationCases : public SettingsMigrationTest, public ::testing::WithParamInterface<MigrationCase> {};

// As text data, 256 characters are copied, while 257 end the values of that key: TooLong and After
// stay out, yet the subkey Sub is still copied. As a value name, 256 characters are already too
// many, but then just that value is skipped and Next is copied.
const std::string k256(256, 'x');
const std::string k257(257, 'x');

} // namespace

TEST_P(MigrationCases, Check) {
    const MigrationCase& c = GetParam();
    seed(c.before);
    if (c.check == Check::Full)
        migration.checkFull();
    else
        migration.checkVersionKey();
    EXPECT_EQ(platform::RegistryKey::exists(platform::Hive::CurrentUser, kRoot), c.rootAfter);
    for (const auto& e : c.expected)
        expectValue(e);
    // None of the rows may show a message, including those where there is nothing to copy.
    EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MigrationCases,
    ::testing::Values(
        MigrationCase{"OnlyUnder23",
                      section("2.3", "\"ResizeType\"=dword:00000002\n\"CustomPath\"=\"/old\"") +
                          section("2.3\\Sub", "\"Deep\"=dword:00000001"),
                      Check::Full,
                      true,
                      {{"", "ResizeType", "n:2"},
                       {"", "CustomPath", "t:/old"},
                       {"Sub", "Deep", "n:1"},
                       {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{"NewestOf24And15",
                      section("2.4", "\"A\"=dword:00000001") +
                          section("1.5", "\"A\"=dword:00000002\n\"B\"=dword:00000003"),
                      Check::Full,
                      true,
                      {{"", "A", "n:1"}, {"", "B", "-"}, {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{"RootWithoutMarkerNextTo20",
                      section("2.0", "\"A\"=dword:00000005\n\"Shared\"=\"old\"") +
                          section("2.5", "\"Shared\"=\"new\"\n\"Own\"=dword:00000007"),
                      Check::Full,
                      true,
                      {{"", "A", "n:5"},
                       {"", "Shared", "t:old"},
                       {"", "Own", "n:7"},
                       {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{"AboutWithNewest23AndNoRoot",
                      section("2.3", "\"A\"=dword:00000001"),
                      Check::VersionKey,
                      true,
                      {{"", "A", "n:1"}, {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{"TenSortsBefore23",
                      section("10.0", "\"X\"=dword:00000001") + section("2.3", "\"A\"=dword:00000001"),
                      Check::VersionKey,
                      true,
                      {{"", "A", "n:1"}, {"", "X", "-"}}},
        MigrationCase{"VersionKeyCheckWithRootLast",
                      section("2.4", "\"A\"=dword:00000001") + section("2.5", "\"Own\"=dword:00000001"),
                      Check::VersionKey,
                      true,
                      {{"", "A", "-"}, {"", "OLD Reg Copied 2.0", "-"}}},
        MigrationCase{"NoProductKey", "", Check::Full, false, {}},
        MigrationCase{"MarkedRootCopiesNothing",
                      section("2.4", "\"A\"=dword:00000001") +
                          section("2.5", "\"OLD Reg Copied 2.0\"=dword:00000001"),
                      Check::Full,
                      true,
                      {{"", "A", "-"}}},
        MigrationCase{"MarkerZeroMeansNotCopied",
                      section("2.4", "\"A\"=dword:00000001") +
                          section("2.5", "\"OLD Reg Copied 2.0\"=dword:00000000"),
                      Check::Full,
                      true,
                      {{"", "A", "n:1"}, {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{"RootWithoutMarkerAndNothingEarlier",
                      section("2.5", "\"Own\"=dword:00000001"),
                      Check::Full,
                      true,
                      {{"", "Own", "n:1"}, {"", "OLD Reg Copied 2.0", "n:1"}}},
        MigrationCase{
            "OnlyListedVersionsAreSources", section("2.2", "\"A\"=dword:00000001"), Check::Full, false, {}},
        MigrationCase{"LongDataEndsTheValuesOfItsKey",
                      section("2.4", "\"A\"=dword:00000001\n\"Fits\"=\"" + k256 + "\"\n\"TooLong\"=\"" +
                                         k257 + "\"\n\"After\"=dword:00000002") +
                          section("2.4\\Sub", "\"Deep\"=dword:00000003"),
                      Check::Full,
                      true,
                      {{"", "A", "n:1"},
                       {"", "Fits", "t:" + k256},
                       {"", "TooLong", "-"},
                       {"", "After", "-"},
                       {"Sub", "Deep", "n:3"}}},
        MigrationCase{"LongNamesAreSkipped",
                      section("2.4", "\"" + k256 + "\"=dword:00000001\n\"Next\"=dword:00000002"),
                      Check::Full,
                      true,
                      {{"", k256, "-"}, {"", "Next", "n:2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsMigrationTest, TheNextCommandCopiesNothing) {
    seed(section("2.3", "\"A\"=dword:00000001"));
    migration.checkFull();
    expectValue({"", "A", "n:1"});

    // The old key is changed after the first copy, so a second copy would show up as A being 9 and
    // B being present. The marker set by the first run has to hold back both checks.
    auto old = platform::RegistryKey::openForWriting(platform::Hive::CurrentUser, kProduct + "\\2.3");
    ASSERT_TRUE(old);
    old->writeNumber("A", 9);
    old->writeNumber("B", 9);
    migration.checkFull();
    migration.checkVersionKey();
    expectValue({"", "A", "n:1"});
    expectValue({"", "B", "-"});
}

TEST_F(SettingsMigrationTest, KindsTheStoreKeepsRawAreCopiedToo) {
    std::string big;
    // Builds 513 zero bytes in the hive's notation; the first has no comma in front. That is one
    // byte more than the 512 that 256 two-byte characters take up.
    for (int i = 0; i < 513; ++i)
        big += i ? ",00" : "00";
    seed(section("2.4", "\"Expand\"=hex(2):25,00,00,00\n\"Big\"=hex:" + big + "\n\"After\"=dword:00000001"));
    migration.checkFull();
    const std::string text = readAll(platform::RegistryStore::hivePath(platform::Hive::CurrentUser));
    // The 2.4 section holds the same value lines, so the search must start at the 2.5 header. This
    // relies on 2.4 standing earlier in the file.
    const std::string rootSection = text.substr(text.find("[HKEY_CURRENT_USER\\" + kRoot + "]"));
    EXPECT_NE(rootSection.find("\"Expand\"=hex(2):25,00,00,00"), std::string::npos);
    EXPECT_EQ(rootSection.find("\"Big\""), std::string::npos) << "513 bytes of data";
    EXPECT_EQ(rootSection.find("\"After\""), std::string::npos);
}

TEST_F(SettingsMigrationTest, AnUnreadableSourceShowsTheMessage) {
    // Nothing was seeded, so the key for 2.2 does not exist when the copy is asked for.
    migration.copyVersion(2.2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error during copying of reg entries!");
    EXPECT_EQ(ui.messages[0].caption, "Lumetra Pro");
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
    // The destination was created before the source was found missing, as
    // before; the marker is not set.
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::CurrentUser, kRoot));
    expectValue({"", "OLD Reg Copied 2.0", "-"});
}

TEST_F(SettingsMigrationTest, AStoreThatCannotBeWrittenFailsQuietlyAndIsTriedAgain) {
    seed(section("2.3", "\"A\"=dword:00000001"));
    // A folder in place of the lock file stops every writer, root included.
    const std::string lock = platform::settingsFolder() + "/.registry.lock";
    std::filesystem::create_directories(lock);
    migration.checkFull();
    EXPECT_TRUE(ui.messages.empty());
    // With no root and therefore no marker left behind, the next check starts the copy from the
    // beginning.
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::CurrentUser, kRoot));

    std::filesystem::remove(lock);
    migration.checkFull();
    expectValue({"", "A", "n:1"});
    expectValue({"", "OLD Reg Copied 2.0", "n:1"});
}

TEST_F(SettingsMigrationTest, CopyKeyTreeRefusesToCopyIntoItself) {
    seed(section("2.4", "\"A\"=dword:00000001") + section("2.4\\Sub", ""));
    const std::string before = readAll(platform::RegistryStore::hivePath(platform::Hive::CurrentUser));
    EXPECT_FALSE(SettingsMigration::copyKeyTree(kProduct + "\\2.4", kProduct + "\\2.4"));
    // The destination lies below the source although "sub" is written in lower case, so the
    // comparison of key paths has to ignore case.
    EXPECT_FALSE(SettingsMigration::copyKeyTree(kProduct + "\\2.4", kProduct + "\\2.4\\sub\\Copy"));
    EXPECT_EQ(readAll(platform::RegistryStore::hivePath(platform::Hive::CurrentUser)), before);

    // "2.4\Sub2" starts with the text "2.4\Sub" but is a sibling, not a subkey. A plain prefix
    // comparison without the separator would refuse this copy.
    EXPECT_TRUE(SettingsMigration::copyKeyTree(kProduct + "\\2.4\\Sub", kProduct + "\\2.4\\Sub2"));
    EXPECT_TRUE(SettingsMigration::copyKeyTree(kProduct + "\\2.4", kProduct + "\\Backup"));
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::CurrentUser, kProduct + "\\Backup\\Sub2"));
    // The destination is created before the source is opened, so a failed copy still leaves the
    // empty key Made.
    EXPECT_FALSE(SettingsMigration::copyKeyTree(kProduct + "\\Missing", kProduct + "\\Made"));
    EXPECT_TRUE(platform::RegistryKey::exists(platform::Hive::CurrentUser, kProduct + "\\Made"));
}

TEST(SettingsMigrationVersions, KeysAndNumbersIgnoreTheLocale) {
    // A locale with a decimal comma must not turn "2.4" into "2,4".
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The previous name was copied into a string because a later setlocale call may overwrite the
    // returned one. If the German locale is not installed, this call changes nothing and the
    // checks run under the previous locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(SettingsMigration::versionKey(2.4), kProduct + "\\2.4");
    EXPECT_EQ(SettingsMigration::versionKey(2.0), kProduct + "\\2.0");
    EXPECT_EQ(SettingsMigration::versionKey(1.1), kProduct + "\\1.1");
    const struct {
        const char* text;
        double number;
    } cases[] = {{"2.5", 2.5}, {"10.0", 10.0}, {" 2.3x", 2.3}, {"+1.5", 1.5},
                 {"abc", 0},   {"", 0},        {"-1", -1}};
    // Reading skips leading blanks and a plus sign and stops at the first character that does not
    // belong to the number, so " 2.3x" gives 2.3. Text without a number gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SettingsMigration::versionNumber(c.text), c.number) << c.text;
    std::setlocale(LC_NUMERIC, old.c_str());
}
