/*
 * Drives pickFolder with a scripted user interface in place of a real folder dialog. One test
 * varies the answer and checks the return value and the caller's folder string; the other varies
 * the current folder and checks where the picker is told to open.
 */
#include "dialogs/widgets/FolderPicker.h"

#include "TempDir.h"
#include "platform/ui/UserInterface.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Answers the picker with one scripted result and records how it was asked.
class PickerAnswer final : public platform::UserInterface {
public:
    explicit PickerAnswer(std::optional<std::string> answer) : answer_(std::move(answer)) {}

    std::optional<std::string> pickFolder(const std::string& title, const std::string& startFolder) override {
        titles.push_back(title);
        starts.push_back(startFolder);
        return answer_;
    }
    // The remaining overrides only complete the interface and give neutral answers; nothing is
    // recorded for them.
    platform::Answer showMessage(const std::string&, const std::string&, platform::MessageButtons,
                                 platform::MessageIcon) override {
        return platform::Answer::Ok;
    }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return std::nullopt; }
    void beep() override {}
    bool openFolder(const std::string&) override { return false; }
    bool openLink(const std::string&) override { return false; }

    // One entry per call in both lists, so their size also tells how often the picker was opened.
    std::vector<std::string> titles;
    std::vector<std::string> starts;

private:
    std::optional<std::string> answer_;
};

} // namespace

TEST(FolderPicker, StoresTheChosenFolderWithoutATrailingSlash) {
    struct Case {
        std::optional<std::string> answer;
        bool picked;
        std::string folder;
    };
    // A refused answer returns false and leaves the folder as it was. All trailing slashes go, so
    // "/srv/new//" becomes "/srv/new", but "/" alone is kept because stripping it would leave an
    // empty path.
    const Case cases[] = {
        {std::nullopt, false, "/srv/before"},       // cancelled
        {"", false, "/srv/before"},                 // no file-system path
        {"smb://host/share", false, "/srv/before"}, // not a local folder
        {"/srv/new", true, "/srv/new"},
        {"/srv/new/", true, "/srv/new"},
        {"/srv/new//", true, "/srv/new"},
        {"/", true, "/"},
        {"/home/u/My Pictures", true, "/home/u/My Pictures"},
    };
    for (const Case& c : cases) {
        PickerAnswer ui(c.answer);
        std::string folder = "/srv/before";
        EXPECT_EQ(dialogs::pickFolder(ui, folder), c.picked) << c.answer.value_or("<cancel>");
        EXPECT_EQ(folder, c.folder) << c.answer.value_or("<cancel>");
        // Asserted before the element is read, and proof that the user is asked exactly once, even
        // after an unusable answer.
        ASSERT_EQ(ui.titles.size(), 1u);
        EXPECT_EQ(ui.titles[0], "Pick a Directory");
    }
}

TEST(FolderPicker, OpensAtTheCurrentFolderWhenItExists) {
    testing_support::TempDir home;
    // Declared after the directory, so it is destroyed first and the directory outlives the
    // changed HOME.
    testing_support::ScopedEnv homeEnv("HOME", home.str());
    // An existing folder is passed on unchanged; a missing or empty one is replaced by the home
    // folder.
    const std::pair<std::string, std::string> cases[] = {
        {home.file(""), home.file("")},
        {"/does/not/exist", home.str()},
        {"", home.str()},
    };
    for (const auto& [current, start] : cases) {
        // The picker is cancelled because only the start folder matters here.
        PickerAnswer ui(std::nullopt);
        std::string folder = current;
        dialogs::pickFolder(ui, folder);
        ASSERT_EQ(ui.starts.size(), 1u);
        EXPECT_EQ(ui.starts[0], start) << current;
    }
}
