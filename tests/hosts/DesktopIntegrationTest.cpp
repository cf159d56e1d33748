/*
 * Installs and removes the file manager menus below the fixture's own folder and checks what is
 * then on disk. The texts are not compared as a whole but read the way their readers do: GLib
 * parses the key files and splits the command lines, and small helpers replay how a Dolphin builds
 * its submenu. Installations are only made-up paths, so several can compete for the same places in
 * one test. Much of the checking is about ownership: install() and remove() may touch what the
 * given installations wrote, and must leave the files of users and other programs alone.
 */
#include "hosts/desktop/DesktopIntegration.h"

#include "hosts/desktop/CommandQuoting.h"
#include "hosts/desktop/FileManagerMenus.h"
#include "hosts/desktop/MenuEntries.h"
#include "hosts/desktop/ThunarActions.h"
#include "settings/SettingsFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using hosts::DesktopIntegration;
using hosts::ThunarActions;

// The argument vector a file manager makes of a command line, the way GLib
// splits it (GNOME, Nemo and Thunar all use it).
std::vector<std::string> splitCommand(const std::string& line) {
    // GLib fills `argv` only on success, so the error path has just the error to free.
    gchar** argv = nullptr;
    GError* error = nullptr;
    std::vector<std::string> args;
    if (!g_shell_parse_argv(line.c_str(), nullptr, &argv, &error)) {
        // The error becomes the only argument, so a failed comparison prints GLib's message
        // instead of an empty list.
        args.push_back(std::string("<error: ") + error->message + ">");
        g_error_free(error);
        return args;
    }
    for (gchar** a = argv; *a; ++a)
        args.emplace_back(*a);
    g_strfreev(argv);
    return args;
}

// The value of `key` as a desktop-entry reader sees it (escapes undone).
std::string keyFileValue(const std::string& text, const char* group, const char* key) {
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
    // A text that does not parse, or a missing key below, yields a marker in angle brackets. It
    // matches no expected value and shows in the failure message what went wrong.
    if (!g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr))
        return "<not a key file>";
    // The string is a fresh copy that has to be freed; it is null when the group or key is
    // missing, which g_free accepts.
    gchar* v = g_key_file_get_string(file.get(), group, key, nullptr);
    std::string value = v ? v : "<no " + std::string(key) + ">";
    g_free(v);
    return value;
}

// `label` becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores. `program` is the path to be quoted.
struct QuotingCase {
    const char* label;
    const char* program;
};

class ProgramPathQuoting : public ::testing::TestWithParam<QuotingCase> {};

// Writes one program path in each command format and splits it again. Quoting is right when the
// path comes back as exactly one argument, unchanged, with "invoke", the command number and "%F"
// behind it.
TEST_P(ProgramPathQuoting, SurvivesEveryFormatAsOneArgument) {
    const std::string program = GetParam().program;
    const auto entries = hosts::MenuEntries::load();

    // Dolphin: a desktop entry's Exec, string escapes first, then quoting;
    // "%%" stands for "%" and is undone by the launcher, as here.
    std::string exec = keyFileValue(hosts::FileManagerMenus::dolphinServiceMenu(program, entries),
                                    "Desktop Action Lumetra-01-resize", "Exec");
    // Drops one sign of each pair and searches on behind the one that stays, so "100%%/" becomes
    // "100%/" and "%%%%" becomes "%%". Starting again at the same place would shrink longer runs
    // too far. The single sign of "%F" is not touched.
    for (std::size_t at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1))
        exec.erase(at, 1);
    EXPECT_EQ(splitCommand(exec), (std::vector<std::string>{program, "invoke", "1", "%F"}));

    const auto nemo = hosts::FileManagerMenus::nemoActions(program, entries);
    ASSERT_FALSE(nemo.empty());
    // No "%%" is undone here: in a Nemo action the path's own percent sign has to stand as it is.
    // The first action is the rotate command, number 0.
    EXPECT_EQ(splitCommand(keyFileValue(nemo.front().second, "Nemo Action", "Exec")),
              (std::vector<std::string>{program, "invoke", "0", "%F"}));

    // Checks the shell quoting by itself, with the rest of the command line appended by hand.
    EXPECT_EQ(splitCommand(hosts::CommandQuoting::shellArgument(program) + " invoke 4 %F"),
              (std::vector<std::string>{program, "invoke", "4", "%F"}));

    // What the files start is read back from them, so unregistering can
    // tell this installation's files from another's.
    EXPECT_EQ(hosts::FileManagerMenus::registeredProgram(
                  hosts::FileManagerMenus::dolphinServiceMenu(program, entries), true),
              program);
    // The flag tells the formats apart: true for the Dolphin menu above, false for a Nemo action.
    EXPECT_EQ(hosts::FileManagerMenus::registeredProgram(nemo.front().second, false), program);
}

// The paths hold what a format could mistake for its own syntax: blanks, both kinds of quotes, a
// variable, backquotes, a backslash, a semicolon and a percent sign. In the last one a part of the
// path already looks quoted, and those quotes must survive as characters.
INSTANTIATE_TEST_SUITE_P(Paths, ProgramPathQuoting,
                         ::testing::Values(QuotingCase{"Plain", "/usr/local/bin/quorvix"},
                                           QuotingCase{"Blank", "/home/ann/my apps/bin/quorvix"},
                                           QuotingCase{"Quotes", "/opt/Ann's \"best\"/quorvix"},
                                           QuotingCase{"ShellCharacters", "/opt/$HOME`x`\\y;z/100%/quorvix"},
                                           QuotingCase{"QuotedLookalike", "/opt/\"x\"/quorvix"}),
                         [](const auto& info) { return std::string(info.param.label); });

class DesktopIntegrationTest : public testing_support::SettingsFixture {
protected:
    // Only the data folder and the user's Thunar list are set. The folders for modules stay unset,
    // so tests that want links add them to their copy.
    DesktopIntegration::Places places() const {
        DesktopIntegration::Places p;
        p.dataFolder = dir.file("data");
        p.thunarActions = dir.file("config/Thunar/uca.xml");
        return p;
    }
    // Lists files only, as sorted relative paths, because directory order is not defined. Empty
    // folders left behind do not show, so a test that cares about them must look for itself. With
    // the error code, a missing root gives an empty list instead of an exception.
    static std::vector<std::string> filesBelow(const fs::path& root) {
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (!e.is_directory())
                files.push_back(fs::relative(e.path(), root).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Builds the three paths of an installation under `prefix`; nothing is created there.
    // "/opt/lumetra" gives the program "/opt/lumetra/bin/quorvix".
    static DesktopIntegration::Installation at(const std::string& prefix) {
        return {prefix + "/bin/quorvix", prefix + "/lib/lumetra-pro/nautilus/liblumetra-pro-nautilus.so",
                prefix + "/lib/lumetra-pro/thunar/liblumetra-pro-thunar.so"};
    }
    // Must stay declared before `quorvix`, which is initialised from it: members are initialised
    // in the order of their declaration.
    const DesktopIntegration::Installation self = at("/opt/lumetra");
    const std::string quorvix = self.quorvix;
};

TEST_F(DesktopIntegrationTest, DolphinServiceMenuIsAnExecutableSubmenu) {
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), self, problems));
    const std::string path = DesktopIntegration::dolphinFile(places());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "KDE runs service menus only from executable files";

    const std::string text = readAll(path);
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "X-KDE-Submenu"), "Lumetra Pro");
    // The number in an action's name is its place in the menu, not the command: help stands at 13
    // and invokes 12, while strip stands at 08 and invokes 13.
    EXPECT_EQ(keyFileValue(text, "Desktop Action lumetra-13-help", "Exec"), quorvix + " invoke 12 %F");
    EXPECT_EQ(keyFileValue(text, "Desktop Action Lumetra-08-strip", "Exec"), quorvix + " invoke 13 %F");
    EXPECT_NE(keyFileValue(text, "Desktop Entry", "MimeType").find("image/x-tga;"), std::string::npos);

    // The validator knows application entries; what it says beyond KDE's own
    // keys (Type=Service, the separator token and the actions after it)
    // would be a real fault.
    if (std::system("command -v desktop-file-validate >/dev/null") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // Expected complaints are filtered out and anything left fails the test, so only the output
    // counts, not grep's exit status. The path is wrapped in single quotes and must therefore
    // contain none.
    const std::string cmd = "desktop-file-validate '" + path +
                            "' 2>&1 | grep -v -e 'type is \"Service\"' -e '_SEPARATOR_' "
                            "-e 'there is no matching action \"[Ll]umetra-[0-9]*-[a-z]*\"'";
    std::unique_ptr<FILE, decltype(&pclose)> out(popen(cmd.c_str(), "r"), pclose);
    std::string report;
    char buf[512];
    // A line longer than the buffer arrives in pieces, which are simply joined again.
    while (out && fgets(buf, sizeof buf, out.get()))
        report += buf;
    EXPECT_EQ(report, "");
}

// The submenu as a Dolphin shows it: newer ones follow "Actions=", Debian
// 12's sorts the names byte by byte, separators among them, and shows a run
// of separators as one (none at either end).
std::vector<std::string> dolphinShows(const std::string& text, bool sortsByName) {
    const std::string actions = keyFileValue(text, "Desktop Entry", "Actions");
    std::vector<std::string> names;
    // Takes the list with or without a closing semicolon: "a;b" yields "a" up to position 1, goes
    // on at 2, finds no further semicolon, takes "b" to the end and stops at size 3.
    for (std::size_t start = 0; start < actions.size();) {
        const std::size_t end = actions.find(';', start);
        names.push_back(actions.substr(start, end - start));
        start = end == std::string::npos ? actions.size() : end + 1;
    }
    // A plain byte comparison: capital letters come before the underscore, and the underscore
    // before small letters. Where "_SEPARATOR_" lands thus depends on the case of the action names
    // around it.
    if (sortsByName)
        std::sort(names.begin(), names.end());
    std::vector<std::string> shown;
    for (const std::string& n : names) {
        // A separator is added only behind a real entry, which drops leading ones and merges runs.
        // One at the end can be known only after the loop.
        if (n == "_SEPARATOR_") {
            if (!shown.empty() && shown.back() != "-")
                shown.push_back("-");
        } else {
            shown.push_back(keyFileValue(text, ("Desktop Action " + n).c_str(), "Name"));
        }
    }
    if (!shown.empty() && shown.back() == "-")
        shown.pop_back();
    return shown;
}

TEST_F(DesktopIntegrationTest, DolphinShowsTheMenuInItsOrderWhetherItSortsByNameOrNot) {
    const std::string text = hosts::FileManagerMenus::dolphinServiceMenu(quorvix, hosts::MenuEntries::load());
    EXPECT_EQ(dolphinShows(text, false),
              (std::vector<std::string>{"Rotate", "Resize", "Caption & Frame", "Effects/Filters", "Rename",
                                        "Format conversion", "-", "Crop", "Remove personal data...", "-",
                                        "Upload to Flickr", "-", "About", "Help"}));
    // Sorted, all separators gather between the names that start with "Lumetra" and those that
    // start with "lumetra", and show as one line. The small initial is what keeps About and Help
    // below it; a capital would move them above. The two-digit numbers keep the order within each
    // group.
    EXPECT_EQ(dolphinShows(text, true),
              (std::vector<std::string>{"Rotate", "Resize", "Caption & Frame", "Effects/Filters", "Rename",
                                        "Format conversion", "Crop", "Remove personal data...", "Upload to Flickr",
                                        "-", "About", "Help"}));
}

TEST_F(DesktopIntegrationTest, NemoActionsOneFilePerCommandSortedInMenuOrder) {
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), self, problems));
    std::vector<std::string> names;
    std::vector<std::string> labels;
    for (const auto& e : fs::directory_iterator(DesktopIntegration::nemoFolder(places())))
        names.push_back(e.path().filename().string());
    // The order of the file names has to be the order of the menu, which the two-digit numbers in
    // them provide: "02" sorts before "10", whereas a bare "2" would sort after it.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        labels.push_back(
            keyFileValue(readAll(DesktopIntegration::nemoFolder(places()) + "/" + n), "Nemo Action", "Name"));
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Lumetra Pro: Rotate", "Lumetra Pro: Resize", "Lumetra Pro: Caption & Frame",
                          "Lumetra Pro: Effects/Filters", "Lumetra Pro: Rename",
                          "Lumetra Pro: Format conversion", "Lumetra Pro: Crop",
                          "Lumetra Pro: Remove personal data...", "Lumetra Pro: Upload to Flickr",
                          "Lumetra Pro: About", "Lumetra Pro: Help"}));
    EXPECT_EQ(keyFileValue(readAll(DesktopIntegration::nemoFolder(places()) + "/" + names[0]), "Nemo Action",
                           "Mimetypes"),
              "image/jpeg;image/png;image/bmp;image/tiff;image/x-pcx;image/vnd.zbrush.pcx;image/x-tga;image/"
              "x-targa;image/webp;image/heic;image/heif;image/avif;");
}

TEST_F(DesktopIntegrationTest, RemoveTakesBackOnlyWhatInstallWrote) {
    // Both files lie in the very folders that install() writes to, so the removal has to pick its
    // own files out from among others.
    writeFile(dir.file("data/nemo/actions/mine.nemo_action"), "[Nemo Action]\nName=Mine\n");
    writeFile(dir.file("data/kio/servicemenus/other.desktop"), "[Desktop Entry]\n");
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), self, problems));
    ASSERT_TRUE(DesktopIntegration::remove(places(), {self}, problems)) << problems.front();
    // The Thunar list is missing here as well: install() had created it, so it goes once our
    // actions have left it.
    EXPECT_EQ(filesBelow(dir.path()), (std::vector<std::string>{"data/kio/servicemenus/other.desktop",
                                                                "data/nemo/actions/mine.nemo_action"}));

    // The second round starts without the data folder, so this time install() has to make the
    // folders itself and remove() has to take them away again.
    fs::remove_all(dir.file("data"));
    ASSERT_TRUE(DesktopIntegration::install(places(), self, problems));
    ASSERT_TRUE(DesktopIntegration::remove(places(), {self}, problems));
    EXPECT_EQ(filesBelow(dir.path()), std::vector<std::string>{});
    // Needs a check of its own, since filesBelow() does not report empty folders.
    EXPECT_FALSE(fs::exists(dir.file("data/kio"))) << "folders made for the menus go with them";
}

TEST_F(DesktopIntegrationTest, AnotherInstallationTakesBackNothingOfThisOne) {
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), self, problems));
    const std::vector<std::string> installed = filesBelow(dir.path());

    // Finding nothing of its own to remove counts as success, not as a problem.
    ASSERT_TRUE(DesktopIntegration::remove(places(), {at("/usr/local")}, problems));
    EXPECT_EQ(filesBelow(dir.path()), installed);
    // The comparison above covers names only. The Thunar list is one file with many actions and
    // could lose ours while staying in place, so its content is checked too.
    EXPECT_NE(readAll(places().thunarActions).find("'/opt/lumetra/bin/quorvix' invoke 1 %F"), std::string::npos);

    // An installation moved elsewhere takes back what it made at its old place.
    ASSERT_TRUE(DesktopIntegration::remove(places(), {at("/srv/lumetra"), self}, problems));
    EXPECT_EQ(filesBelow(dir.path()), std::vector<std::string>{});
}

// A file that already stands where install() wants to write: its path below the fixture's folder
// and the text it must keep.
struct ForeignCase {
    const char* label;
    const char* file;
    const char* text;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ForeignFile : public DesktopIntegrationTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFile, IsNeitherReplacedNorRemoved) {
    const std::string path = dir.file(GetParam().file);
    writeFile(path, GetParam().text);
    std::vector<std::string> problems;
    EXPECT_FALSE(DesktopIntegration::install(places(), self, problems));
    // Exactly one problem: the foreign file is reported once, and the other places are not
    // complained about. The check is an ASSERT because the next line reads the first element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], path + ": not written by quorvix register; left as it is");
    EXPECT_EQ(readAll(path), GetParam().text);

    problems.clear();
    // Unlike install(), which could not put its menu in place, remove() succeeds: a foreign file
    // is nothing it has to take back.
    EXPECT_TRUE(DesktopIntegration::remove(places(), {self}, problems));
    EXPECT_EQ(readAll(path), GetParam().text);
}

// Each file bears a name that install() itself uses, so the name cannot decide who owns it; the
// commands inside must. The second case has our form of command but another program. In the last,
// one action is ours and the other has a command appended, and that alone makes the whole file
// foreign.
INSTANTIATE_TEST_SUITE_P(
    UsersOwn, ForeignFile,
    ::testing::Values(
        ForeignCase{"NemoAction", "data/nemo/actions/lumetra-pro-01-resize.nemo_action",
                    "[Nemo Action]\nName=My resize\nExec=convert -resize 50% %F\n"},
        ForeignCase{"NemoActionOfAnotherProgram", "data/nemo/actions/lumetra-pro-00-rotate.nemo_action",
                    "[Nemo Action]\nName=Turn\nExec='/opt/other/turner' invoke 0 %F\n"},
        ForeignCase{"DolphinServiceMenu", "data/kio/servicemenus/lumetra-pro.desktop",
                    "[Desktop Entry]\nType=Service\nActions=a;\n\n[Desktop Action a]\nExec=gimp %F\n"},
        ForeignCase{"DolphinMenuWithOneForeignCommand", "data/kio/servicemenus/lumetra-pro.desktop",
                    "[Desktop Action a]\nExec=/opt/lumetra/bin/quorvix invoke 1 %F\n"
                    "[Desktop Action b]\nExec=/opt/lumetra/bin/quorvix invoke 2 %F; rm -rf ~\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DesktopIntegrationTest, ModulesAreLinkedOnlyIntoExistingFoldersAndOnlyOurLinksGo) {
    DesktopIntegration::Places p = places();
    p.nautilusFolder = dir.file("extensions-4");
    p.thunarFolder = dir.file("thunarx-3");
    std::vector<std::string> problems;
    // Missing module folders are no failure: install() succeeds and does not create them.
    ASSERT_TRUE(DesktopIntegration::install(p, self, problems));
    EXPECT_FALSE(fs::exists(p.nautilusFolder)) << "no GNOME Files, nothing to add to";

    fs::create_directory(p.nautilusFolder);
    fs::create_directory(p.thunarFolder);
    const fs::path nautilusLink = fs::path(p.nautilusFolder) / DesktopIntegration::kNautilusLink;
    const fs::path thunarLink = fs::path(p.thunarFolder) / DesktopIntegration::kThunarLink;
    // Two installations register one after the other, and the second takes over the links of the
    // first without reporting a foreign file.
    ASSERT_TRUE(DesktopIntegration::install(p, at("/usr/local"), problems));
    ASSERT_TRUE(DesktopIntegration::install(p, self, problems)) << "the latest registration wins";
    // read_symlink returns the stored target without following it, so the module need not exist.
    EXPECT_EQ(fs::read_symlink(nautilusLink), self.nautilusModule);
    EXPECT_EQ(fs::read_symlink(thunarLink), self.thunarModule);
    ASSERT_TRUE(DesktopIntegration::remove(p, {at("/usr/local")}, problems));
    // is_symlink looks at the link itself. exists() would follow it to the made-up module path and
    // report false even with the link in place.
    EXPECT_TRUE(fs::is_symlink(nautilusLink)) << "another installation's unregister";
    ASSERT_TRUE(DesktopIntegration::remove(p, {self}, problems));
    EXPECT_FALSE(fs::is_symlink(nautilusLink));
    EXPECT_FALSE(fs::is_symlink(thunarLink));
    EXPECT_TRUE(fs::is_directory(p.nautilusFolder)) << "the folder is GNOME Files' own";

    // A file that is not our link is not ours to replace or remove.
    writeFile(nautilusLink.string(), "someone else's");
    // The same name now belongs to a regular file. As with foreign menus, install() fails and
    // remove() succeeds, both leaving it untouched.
    EXPECT_FALSE(DesktopIntegration::install(p, self, problems));
    ASSERT_TRUE(DesktopIntegration::remove(p, {self}, problems));
    EXPECT_EQ(readAll(nautilusLink.string()), "someone else's");
}

TEST_F(DesktopIntegrationTest, TheSystemsThunarListIsNeverAddedToButOurOldActionsLeaveIt) {
    // `thunarActions` stays unset, so there is no list to add to; `thunarFormerActions` names one
    // that is only to be cleared of our actions.
    DesktopIntegration::Places system;
    system.dataFolder = dir.file("usr/share");
    system.thunarFormerActions = dir.file("etc/xdg/Thunar/uca.xml");
    const std::string thunars = R"(<?xml version="1.0" encoding="UTF-8"?>
<actions>
<action>
	<name>Open Terminal Here</name>
	<unique-id>1-1</unique-id>
	<command>exo-open --working-directory %f --launch TerminalEmulator</command>
</action>
</actions>
)";
    // The list must exist before the merge, so that our actions end up beside a foreign one.
    writeFile(system.thunarFormerActions, thunars);
    std::string error;
    // What an earlier version left there.
    ASSERT_TRUE(ThunarActions::merge(system.thunarFormerActions, quorvix, hosts::MenuEntries::load(), error));
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(system, self, problems));
    // Compared byte for byte: removing our actions must also bring back the list's tabs and line
    // ends as they were.
    EXPECT_EQ(readAll(system.thunarFormerActions), thunars);
}

TEST_F(DesktopIntegrationTest, MenusCarryTheLanguagePackTexts) {
    // Both files must be written before the entries are loaded: the settings name the language
    // pack, and the pack replaces text 394.
    writeFile(dir.file("de.lang"), "394= Umbenennen\n");
    writeFile(dir.file("config/lumetra-pro/HKEY_CURRENT_USER.reg"),
              "Windows Registry Editor Version "
              "5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n\"lang\"=\"" +
                  dir.file("de.lang") + "\"\n");
    const std::string text = hosts::FileManagerMenus::dolphinServiceMenu(quorvix, hosts::MenuEntries::load());
    // Only the visible name is translated. The action is still found under "Lumetra-04-rename", so
    // the order and the references in "Actions" do not depend on the language.
    EXPECT_EQ(keyFileValue(text, "Desktop Action Lumetra-04-rename", "Name"), "Umbenennen");
}

} // namespace
