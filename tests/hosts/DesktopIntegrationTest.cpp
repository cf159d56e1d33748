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
    gchar** argv = nullptr;
    GError* error = nullptr;
    std::vector<std::string> args;
    if (!g_shell_parse_argv(line.c_str(), nullptr, &argv, &error)) {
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
    if (!g_key_file_load_from_data(file.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr))
        return "<not a key file>";
    gchar* v = g_key_file_get_string(file.get(), group, key, nullptr);
    std::string value = v ? v : "<no " + std::string(key) + ">";
    g_free(v);
    return value;
}

struct QuotingCase {
    const char* label;
    const char* program;
};

class ProgramPathQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(ProgramPathQuoting, SurvivesEveryFormatAsOneArgument) {
    const std::string program = GetParam().program;
    const auto entries = hosts::MenuEntries::load();

    // Dolphin: a desktop entry's Exec, string escapes first, then quoting;
    // "%%" stands for "%" and is undone by the launcher, as here.
    std::string exec = keyFileValue(hosts::FileManagerMenus::dolphinServiceMenu(program, entries),
                                    "Desktop Action resize", "Exec");
    for (std::size_t at = exec.find("%%"); at != std::string::npos; at = exec.find("%%", at + 1))
        exec.erase(at, 1);
    EXPECT_EQ(splitCommand(exec), (std::vector<std::string>{program, "invoke", "1", "%F"}));

    const auto nemo = hosts::FileManagerMenus::nemoActions(program, entries);
    ASSERT_FALSE(nemo.empty());
    EXPECT_EQ(splitCommand(keyFileValue(nemo.front().second, "Nemo Action", "Exec")),
              (std::vector<std::string>{program, "invoke", "0", "%F"}));

    EXPECT_EQ(splitCommand(hosts::CommandQuoting::shellArgument(program) + " invoke 4 %F"),
              (std::vector<std::string>{program, "invoke", "4", "%F"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramPathQuoting,
                         ::testing::Values(QuotingCase{"Plain", "/usr/local/bin/quorvix"},
                                           QuotingCase{"Blank", "/home/ann/my apps/bin/quorvix"},
                                           QuotingCase{"Quotes", "/opt/Ann's \"best\"/quorvix"},
                                           QuotingCase{"ShellCharacters", "/opt/$HOME`x`\\y;z/100%/quorvix"}),
                         [](const auto& info) { return std::string(info.param.label); });

class DesktopIntegrationTest : public testing_support::SettingsFixture {
protected:
    DesktopIntegration::Places places() { return {dir.file("data"), dir.file("config/Thunar/uca.xml"), ""}; }
    static std::vector<std::string> filesBelow(const fs::path& root) {
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (!e.is_directory())
                files.push_back(fs::relative(e.path(), root).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    const std::string quorvix = "/opt/lumetra/bin/quorvix";
};

TEST_F(DesktopIntegrationTest, DolphinServiceMenuIsAnExecutableSubmenuInMenuOrder) {
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), quorvix, "", problems));
    const std::string path = DesktopIntegration::dolphinFile(places());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "KDE runs service menus only from executable files";

    const std::string text = readAll(path);
    EXPECT_EQ(keyFileValue(text, "Desktop Entry", "X-KDE-Submenu"), "Lumetra Pro");
    EXPECT_EQ(
        keyFileValue(text, "Desktop Entry", "Actions"),
        "rotate;resize;caption;effects;rename;convert;_SEPARATOR_;crop;strip;_SEPARATOR_;upload;_SEPARATOR_;"
        "about;help;");
    EXPECT_EQ(keyFileValue(text, "Desktop Action caption", "Name"), "Caption & Frame");
    EXPECT_EQ(keyFileValue(text, "Desktop Action help", "Exec"), quorvix + " invoke 12 %F");
    EXPECT_NE(keyFileValue(text, "Desktop Entry", "MimeType").find("image/x-tga;"), std::string::npos);

    // The validator knows application entries; what it says beyond KDE's own
    // keys (Type=Service, the separator token and the actions after it)
    // would be a real fault.
    if (std::system("command -v desktop-file-validate >/dev/null") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const std::string cmd = "desktop-file-validate '" + path +
                            "' 2>&1 | grep -v -e 'type is \"Service\"' -e '_SEPARATOR_' "
                            "-e 'there is no matching action \"\\(crop\\|strip\\|upload\\|about\\|help\\)\"'";
    std::unique_ptr<FILE, decltype(&pclose)> out(popen(cmd.c_str(), "r"), pclose);
    std::string report;
    char buf[512];
    while (out && fgets(buf, sizeof buf, out.get()))
        report += buf;
    EXPECT_EQ(report, "");
}

TEST_F(DesktopIntegrationTest, NemoActionsOneFilePerCommandSortedInMenuOrder) {
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), quorvix, "", problems));
    std::vector<std::string> names;
    std::vector<std::string> labels;
    for (const auto& e : fs::directory_iterator(DesktopIntegration::nemoFolder(places())))
        names.push_back(e.path().filename().string());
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
    writeFile(dir.file("data/nemo/actions/mine.nemo_action"), "[Nemo Action]\nName=Mine\n");
    writeFile(dir.file("data/kio/servicemenus/other.desktop"), "[Desktop Entry]\n");
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(places(), quorvix, "", problems));
    ASSERT_TRUE(DesktopIntegration::remove(places(), problems)) << problems.front();
    EXPECT_EQ(filesBelow(dir.path()), (std::vector<std::string>{"data/kio/servicemenus/other.desktop",
                                                                "data/nemo/actions/mine.nemo_action"}));

    fs::remove_all(dir.file("data"));
    ASSERT_TRUE(DesktopIntegration::install(places(), quorvix, "", problems));
    ASSERT_TRUE(DesktopIntegration::remove(places(), problems));
    EXPECT_EQ(filesBelow(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir.file("data/kio"))) << "folders made for the menus go with them";
}

TEST_F(DesktopIntegrationTest, TheGnomeFilesModuleIsLinkedOnlyIntoAnExistingFolder) {
    DesktopIntegration::Places p = places();
    p.nautilusFolder = dir.file("extensions-4");
    std::vector<std::string> problems;
    ASSERT_TRUE(DesktopIntegration::install(p, quorvix, "/opt/lumetra/lib/module.so", problems));
    EXPECT_FALSE(fs::exists(p.nautilusFolder)) << "no GNOME Files, nothing to add to";

    fs::create_directory(p.nautilusFolder);
    const fs::path link = fs::path(p.nautilusFolder) / DesktopIntegration::kNautilusLink;
    ASSERT_TRUE(DesktopIntegration::install(p, quorvix, "/opt/lumetra/lib/module.so", problems));
    EXPECT_EQ(fs::read_symlink(link), "/opt/lumetra/lib/module.so");
    ASSERT_TRUE(DesktopIntegration::remove(p, problems));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_directory(p.nautilusFolder)) << "the folder is GNOME Files' own";

    // A file that is not our link is not ours to remove.
    writeFile(link.string(), "someone else's");
    EXPECT_FALSE(DesktopIntegration::install(p, quorvix, "/opt/lumetra/lib/module.so", problems));
    ASSERT_TRUE(DesktopIntegration::remove(p, problems));
    EXPECT_EQ(readAll(link.string()), "someone else's");
}

TEST_F(DesktopIntegrationTest, MenusCarryTheLanguagePackTexts) {
    writeFile(dir.file("de.lang"), "394= Umbenennen\n");
    writeFile(dir.file("config/lumetra-pro/HKEY_CURRENT_USER.reg"),
              "Windows Registry Editor Version "
              "5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n\"lang\"=\"" +
                  dir.file("de.lang") + "\"\n");
    const std::string text = hosts::FileManagerMenus::dolphinServiceMenu(quorvix, hosts::MenuEntries::load());
    EXPECT_EQ(keyFileValue(text, "Desktop Action rename", "Name"), "Umbenennen");
}

// ---- Thunar's uca.xml ----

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

class ThunarActionsTest : public testing_support::SettingsFixture {
protected:
    std::string uca() const { return dir.file("config/Thunar/uca.xml"); }
    static std::vector<std::string> ids(const std::string& xml) {
        std::vector<std::string> found;
        for (std::size_t at = xml.find("<unique-id>"); at != std::string::npos;
             at = xml.find("<unique-id>", at + 1)) {
            const std::size_t start = at + 11;
            found.push_back(xml.substr(start, xml.find('<', start) - start));
        }
        return found;
    }
    const std::vector<std::string> ours = {"lumetra-pro-rotate",  "lumetra-pro-resize", "lumetra-pro-caption",
                                           "lumetra-pro-effects", "lumetra-pro-rename", "lumetra-pro-convert",
                                           "lumetra-pro-crop",    "lumetra-pro-strip",  "lumetra-pro-upload",
                                           "lumetra-pro-about",   "lumetra-pro-help"};
};

TEST_F(ThunarActionsTest, MergeKeepsTheUsersActionsAndUnregisterRemovesOnlyOurs) {
    writeFile(uca(), kUserActions);
    std::string error;
    ASSERT_TRUE(ThunarActions::merge(uca(), "/opt/x/quorvix", hosts::MenuEntries::load(), error)) << error;
    ASSERT_TRUE(ThunarActions::merge(uca(), "/opt/x/quorvix", hosts::MenuEntries::load(), error)) << error;
    const std::string merged = readAll(uca());
    std::vector<std::string> expected = {"1652191418917770-1"};
    expected.insert(expected.end(), ours.begin(), ours.end());
    EXPECT_EQ(ids(merged), expected) << "registering twice adds our actions once, after the user's";
    EXPECT_NE(merged.find("<command>exo-open --working-directory %f --launch TerminalEmulator</command>"),
              std::string::npos);
    EXPECT_NE(merged.find("<startup-notify />"), std::string::npos);
    EXPECT_NE(merged.find("<submenu>Lumetra Pro</submenu>"), std::string::npos);
    EXPECT_NE(merged.find("<command>'/opt/x/quorvix' invoke 9 %F</command>"), std::string::npos);

    ASSERT_TRUE(ThunarActions::remove(uca(), error)) << error;
    EXPECT_EQ(ids(readAll(uca())), std::vector<std::string>{"1652191418917770-1"});
    EXPECT_NE(readAll(uca()).find("<name>Open Terminal Here</name>"), std::string::npos);
}

TEST_F(ThunarActionsTest, AFileWeCreatedGoesWhenNothingElseIsInIt) {
    std::string error;
    ASSERT_TRUE(ThunarActions::merge(uca(), "/opt/x/quorvix", hosts::MenuEntries::load(), error));
    EXPECT_EQ(ids(readAll(uca())), ours);
    ASSERT_TRUE(ThunarActions::remove(uca(), error));
    EXPECT_FALSE(fs::exists(uca()));
    EXPECT_TRUE(ThunarActions::remove(uca(), error)) << "nothing to do is no failure";
}

TEST_F(ThunarActionsTest, AFileThatIsNotAnActionListIsLeftAlone) {
    for (const std::string& bytes :
         {std::string("<actions><action><name>cut"), std::string("<menu/>"), std::string("not xml at all")}) {
        writeFile(uca(), bytes);
        std::string error;
        EXPECT_FALSE(ThunarActions::merge(uca(), "/opt/x/quorvix", hosts::MenuEntries::load(), error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(ThunarActions::remove(uca(), error) && readAll(uca()) != bytes);
        EXPECT_EQ(readAll(uca()), bytes);
    }
}

} // namespace
