/*
 * Checks which text LoadLocalizedString gives for a number: the one in the pack named by the
 * registry value "lang" if the pack has it, otherwise the built-in one. The tests write a pack
 * file, store its path with setLang and ask for texts. All of this happens within one process, so
 * a pack that was changed, replaced or removed between two lookups has to be noticed. A pack that
 * does not load leaves the built-in texts in place.
 */
#include "settings/LoadLocalizedString.h"

#include "OddFiles.h"
#include "SettingsFixture.h"
#include "platform/registry/RegistryKey.h"
#include "settings/StringTable.h"

#include <cstdio>
#include <gtest/gtest.h>

using settings::LoadLocalizedString;
namespace strings = settings::strings;

namespace {

class LoadLocalizedStringTest : public testing_support::SettingsFixture {
protected:
    void setLang(const std::string& path) {
        auto key =
            platform::RegistryKey::openForWriting(platform::Hive::CurrentUser, "Software\\Norvane\\Language");
        // The key is dereferenced next, so a failed open must end the helper here.
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->writeText("lang", path));
    }
    // Replaces a file the way editors and installers do: a new file renamed
    // over the old one.
    void replaceFile(const std::string& path, const std::string& bytes) {
        // The new file is made beside the old one, so the rename stays within one file system and
        // swaps the content in a single step.
        writeFile(path + ".new", bytes);
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    }
};

} // namespace

TEST_F(LoadLocalizedStringTest, BuiltInTextsWithoutALanguagePack) {
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), " Resize");
    EXPECT_EQ(LoadLocalizedString(strings::kValueOverwrite), "Overwrite");
    EXPECT_EQ(LoadLocalizedString(397), "") << "a number without text";
    // An empty "lang" counts as no pack, and the path is empty too.
    setLang("");
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), " Resize");
    EXPECT_EQ(settings::languagePackPath(), "");
}

TEST_F(LoadLocalizedStringTest, APackReplacesTheNumbersItHas) {
    const std::string pack = dir.file("de.lang");
    writeFile(pack, "391= Gr\xC3\xB6\xC3\x9F"
                    "e \xC3\xA4ndern\n397=Extra\n");
    setLang(pack);
    EXPECT_EQ(settings::languagePackPath(), pack);
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), " Gr\xC3\xB6\xC3\x9F"
                                                         "e \xC3\xA4ndern");
    EXPECT_EQ(LoadLocalizedString(strings::kRotateMenu), " Rotate") << "not in the pack";
    // 397 has no built-in text, so this one can only come from the pack.
    EXPECT_EQ(LoadLocalizedString(397), "Extra");

    // A changed pack is read again; a pack that no longer loads gives the
    // built-in texts back.
    replaceFile(pack, "391=Neu\n");
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), "Neu");
    // The new pack takes the place of the old one and is not merged with it, so 397 is without
    // text again.
    EXPECT_EQ(LoadLocalizedString(397), "");
    replaceFile(pack, "no entries here\n");
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), " Resize");
    // Unlike replaceFile this writes to the pack's own name without a rename, and the change must
    // be noticed all the same.
    writeFile(pack, "391=In place\n");
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), "In place");
    std::remove(pack.c_str());
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), " Resize");
}

TEST_F(LoadLocalizedStringTest, PacksThatDoNotLoadLeaveEveryTextBuiltIn) {
    writeFile(dir.file("broken.lang"), std::string("391=x\0y\n", 8));
    writeFile(dir.file("library.dll"), std::string("MZ\x90\0", 4));
    std::filesystem::create_directories(dir.path() / "folder.lang");
    // Longer than the 259 characters "lang" may hold, though the file loads.
    const std::string tooLong = dir.file(std::string(250, 'l') + ".lang");
    writeFile(tooLong, "391=too long a name\n");
    for (const std::string& lang :
         {dir.file("missing.lang"), dir.file("broken.lang"), dir.file("library.dll"), dir.file("folder.lang"),
          std::string("C:\\Program Files\\Lumetra\\de.dll"), tooLong}) {
        setLang(lang);
        // Goes through the whole table, so a pack that was taken in only partly would show. The
        // assertion stops at the first difference instead of repeating it for each entry.
        for (const auto& e : settings::StringTable::entries())
            ASSERT_EQ(LoadLocalizedString(e.id), e.text) << lang << " " << e.id;
    }
}

TEST_F(LoadLocalizedStringTest, APackThatIsNoFileGivesBuiltInTextsAtOnceAndSaysWhy) {
    const std::string pack = dir.file("fifo.lang");
    ASSERT_TRUE(testing_support::makeOddFile(testing_support::OddFile::Fifo, pack));
    setLang(pack);
    const int status = testing_support::runInChildWithin(10, [&] {
        // Captured inside the child, as the message is written there.
        testing::internal::CaptureStderr();
        // Two lookups are needed to show that the message is not repeated; the second search below
        // starts just past the first hit and must find nothing.
        const bool builtIn = LoadLocalizedString(strings::kResizeMenu) == " Resize" &&
                             LoadLocalizedString(strings::kRotateMenu) == " Rotate";
        const std::string said = testing::internal::GetCapturedStderr();
        // Said once, not for every text.
        return builtIn && said.find(pack + " is not used: is not a regular file") != std::string::npos &&
               said.find(pack, said.find(pack) + 1) == std::string::npos;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(LoadLocalizedStringTest, RelativePackNamesAreFoundInTheSettingsFolder) {
    // The name is resolved against the settings folder and not the working directory, which the
    // test leaves alone.
    writeFile(platform::settingsFolder() + "/packs/fr.lang", "390= Pivoter\n");
    setLang("packs/fr.lang");
    EXPECT_EQ(settings::languagePackPath(), platform::settingsFolder() + "/packs/fr.lang");
    EXPECT_EQ(LoadLocalizedString(strings::kRotateMenu), " Pivoter");
}

TEST_F(LoadLocalizedStringTest, APackCannotMoveWhereItIsFound) {
    const std::string pack = dir.file("odd.lang");
    // The four backslashes are two in the file, and the pack's own escape makes them one.
    writeFile(pack, "2101=Software\\\\Elsewhere\n2097=other\n391=still found\n");
    setLang(pack);
    EXPECT_EQ(LoadLocalizedString(strings::kResizeMenu), "still found");
    // The pack does change the text of kLanguageKey, but the search for the pack must keep to the
    // built-in key name. If it followed the new text, the pack would lose itself after the first
    // lookup.
    EXPECT_EQ(LoadLocalizedString(strings::kLanguageKey), "Software\\Elsewhere");
}
