/*
 * Compares the message for files that are not pictures with complete expected strings, then checks
 * how it is presented. The parameterised cases cover the wording for one path, several and many,
 * while the later tests show it through a scripted user interface and take its wording from a
 * language pack. The settings fixture provides the temporary folder in which that pack and the
 * registry file naming it are written.
 */
#include "hosts/quorvix/NoPictureMessage.h"

#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hosts::NoPictureMessage;

// It starts with the blank line that sets it off, so a case's text followed by this constant must
// match the whole message exactly.
const std::string kFormats = "\n\nLumetra Pro reads BMP, JPEG, PNG, PCX, TIFF, TGA, WebP, HEIC/HEIF and AVIF "
                             "pictures, recognised by their content, not their names.";

struct TextCase {
    const char* label;
    std::vector<std::string> files;
    std::string text;
};

class NoPictureText : public testing_support::SettingsFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(NoPictureText, NamesTheFiles) {
    EXPECT_EQ(NoPictureMessage::text(GetParam().files), GetParam().text + kFormats);
}

// Names count from 1, so numbered(12) runs from 1.jpg to 12.jpg. The message lists the first ten,
// and 12 - 10 gives "and 2 more".
std::vector<std::string> numbered(int count) {
    std::vector<std::string> files;
    for (int i = 1; i <= count; ++i)
        files.push_back("/home/ann/" + std::to_string(i) + ".jpg");
    return files;
}

// GoogleTest appends the label to the test name, so labels must be unique and free of spaces. The
// folder path ends in a slash and is expected whole, where files appear by the name after their
// last slash.
INSTANTIATE_TEST_SUITE_P(
    Selections, NoPictureText,
    ::testing::Values(TextCase{"OneFile", {"/home/ann/fake.jpg"}, "\"fake.jpg\" is not a picture Lumetra Pro can read."},
                      TextCase{"AFolder", {"/home/ann/album/"}, "\"/home/ann/album/\" is not a picture Lumetra Pro can read."},
                      TextCase{"SeveralFiles",
                               {"/home/ann/notes.txt", "/home/ann/fake.jpg"},
                               "None of these files is a picture Lumetra Pro can read:\n\nnotes.txt\nfake.jpg"},
                      TextCase{"ManyFiles", numbered(12),
                               "None of these files is a picture Lumetra Pro can read:\n\n1.jpg\n2.jpg\n3.jpg\n"
                               "4.jpg\n5.jpg\n6.jpg\n7.jpg\n8.jpg\n9.jpg\n10.jpg\nand 2 more"}),
    [](const auto& info) { return std::string(info.param.label); });

class NoPictureMessageTest : public testing_support::SettingsFixture {};

TEST_F(NoPictureMessageTest, IsAWarningWithTheProductsCaption) {
    platform::ScriptedUserInterface ui;
    NoPictureMessage::show(ui, {"/tmp/notes.txt"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Lumetra Pro");
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::Ok);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this phrase.
    EXPECT_EQ(ui.messages[0].text.rfind("\"notes.txt\" is not a picture", 0), 0u);
}

TEST_F(NoPictureMessageTest, SpeaksTheLanguagePack) {
    // The file name replaces %s. Neither entry holds the blank line expected between them, so
    // text() has to add it itself.
    writeFile(dir.file("de.lang"), "3601=„%s“ ist kein Bild, das Lumetra Pro lesen kann.\n3604=Nur Bilder.\n");
    writeFile(dir.file("config/lumetra-pro/HKEY_CURRENT_USER.reg"),
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Norvane\\Language]\n"
              "\"lang\"=\"" + dir.file("de.lang") + "\"\n");
    EXPECT_EQ(NoPictureMessage::text({"/a/b.txt"}), "„b.txt“ ist kein Bild, das Lumetra Pro lesen kann.\n\nNur Bilder.");
}

} // namespace
