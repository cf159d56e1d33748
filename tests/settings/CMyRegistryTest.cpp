/*
 * Checks how CMyRegistry keeps dialog settings between one object and the next. An object must be
 * opened before it reads or writes: one opened for reading refuses writes, while one opened for
 * writing can also be read. Failures come back as false or an empty text, so callers keep the
 * defaults they started with. One test also looks at the hive file itself to fix the stored form.
 */
#include "settings/CMyRegistry.h"

#include "SettingsFixture.h"
#include "platform/registry/RegistryStore.h"
#include "settings/DefaultOutputFolder.h"

#include <gtest/gtest.h>

using settings::CMyRegistry;
namespace strings = settings::strings;

namespace {

class CMyRegistryTest : public testing_support::SettingsFixture {
protected:
    // Gives the whole hive file of the current user, so a test can compare the exact names and
    // number format stored.
    std::string hiveText() const {
        return readAll(platform::RegistryStore::hivePath(platform::Hive::CurrentUser));
    }
};

} // namespace

TEST_F(CMyRegistryTest, FirstRunReadsNothingAndKeepsDefaults) {
    CMyRegistry reg;
    EXPECT_EQ(reg.keyPath(), "Software\\Norvane\\Lumetra Pro\\2.5");
    // There is no key yet, and opening for reading fails instead of making one.
    EXPECT_FALSE(reg.openForReading());
    // These stand for a caller's defaults: a failed read must leave the variable as it was.
    std::uint32_t quality = 75;
    std::int32_t type = 3;
    EXPECT_FALSE(reg.readNumber(strings::kValueJpegQuality, quality));
    EXPECT_FALSE(reg.readNumber(strings::kValueResizeType, type));
    EXPECT_EQ(quality, 75u);
    EXPECT_EQ(type, 3);
    EXPECT_FALSE(reg.writeNumber(strings::kValueJpegQuality, 50)) << "not opened for writing";
    EXPECT_FALSE(platform::RegistryKey::exists(platform::Hive::CurrentUser, reg.keyPath()))
        << "reading never creates";
}

TEST_F(CMyRegistryTest, ValuesWrittenByOneDialogAreSeenByTheNext) {
    {
        CMyRegistry resize;
        ASSERT_TRUE(resize.openForWriting());
        // Written from a signed 1 and read back below into an unsigned variable, so the stored
        // number does not remember its sign type.
        EXPECT_TRUE(resize.writeNumber(strings::kValueOverwrite, 1));
        EXPECT_TRUE(resize.writeNumber(strings::kValueJpegQuality, 100u));
        EXPECT_TRUE(resize.writeText(strings::kValueCustomPath, "/srv/out"));
        EXPECT_TRUE(resize.writeNumber(strings::kValueCaptionFontStyle, 2));
        EXPECT_TRUE(resize.writeNumber(strings::kValueCaptionFontColor, 0x0080FFu));
        EXPECT_TRUE(resize.writeNumber(strings::kValueCropPositionX, -8));
        // Closed before the second object opens, so what that one reads has to come from the
        // store.
        resize.close();
        EXPECT_FALSE(resize.writeNumber(strings::kValueOverwrite, 0)) << "closed";
    }
    CMyRegistry rotate;
    ASSERT_TRUE(rotate.openForReading());
    std::uint32_t overwrite = 0, quality = 75, colour = 0;
    std::int32_t style = 0, x = 0;
    EXPECT_TRUE(rotate.readNumber(strings::kValueOverwrite, overwrite));
    EXPECT_TRUE(rotate.readNumber(strings::kValueJpegQuality, quality));
    EXPECT_TRUE(rotate.readNumber(strings::kValueCaptionFontStyle, style));
    EXPECT_TRUE(rotate.readNumber(strings::kValueCaptionFontColor, colour));
    EXPECT_TRUE(rotate.readNumber(strings::kValueCropPositionX, x));
    EXPECT_EQ(overwrite, 1u);
    EXPECT_EQ(quality, 100u);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(colour, 0x0080FFu);
    EXPECT_EQ(x, -8) << "a window left of the screen edge";
    EXPECT_EQ(rotate.readCustomPath(), "/srv/out");
    EXPECT_FALSE(rotate.writeNumber(strings::kValueOverwrite, 0)) << "opened for reading";

    // The stored names are the table's, trailing blank included.
    const std::string text = hiveText();
    // Numbers are stored as eight lower-case hex digits: 0x0080FF is padded to 000080ff, and -8
    // becomes its 32-bit two's complement fffffff8, which reads back as -8.
    EXPECT_NE(text.find("\"CaptionFontStyle \"=dword:00000002\n"), std::string::npos);
    EXPECT_NE(text.find("\"CaptionFontColor\"=dword:000080ff\n"), std::string::npos);
    EXPECT_NE(text.find("\"CropPositionX\"=dword:fffffff8\n"), std::string::npos);
}

TEST_F(CMyRegistryTest, ReadingRulesOfTheStore) {
    CMyRegistry writer;
    ASSERT_TRUE(writer.openForWriting());
    writer.writeText(strings::kValueCaptionText, "No terminator");
    writer.writeText(strings::kValueCaptionFont, std::string(99, 'f'));
    writer.writeText(strings::kValueAppPath, std::string(260, 'a'));
    writer.writeText(strings::kValueResizeType, "3");

    // The writer is still open here, so its values must be visible without a close.
    CMyRegistry reg;
    ASSERT_TRUE(reg.openForReading());
    EXPECT_EQ(reg.readText(strings::kValueCaptionText, 1000), "No terminator");
    // 99 characters fit a capacity of 100. The 260 of the next read do not fit theirs, and the
    // result is empty rather than cut short.
    EXPECT_EQ(reg.readText(strings::kValueCaptionFont, 100), std::string(99, 'f'));
    EXPECT_EQ(reg.readText(strings::kValueAppPath, CMyRegistry::kPathCapacity), "") << "too long";
    std::int32_t type = 3;
    EXPECT_FALSE(reg.readNumber(strings::kValueResizeType, type)) << "a text where a number belongs";
    EXPECT_EQ(type, 3);
    // A value never written also reads as empty, so readText does not tell missing from too long.
    EXPECT_EQ(reg.readText(strings::kValueResizeCustomWidth, 260), "");
    EXPECT_EQ(reg.readText("CaptionText", 1000), "No terminator") << "plain names work too";
}

TEST_F(CMyRegistryTest, EmptyOrMissingCustomPathMeansTheDefaultOutputFolder) {
    CMyRegistry reg;
    ASSERT_TRUE(reg.openForWriting());
    const std::string folder = settings::GetDefaultOutputFolder();
    // Three states must lead to the same folder: never written, written empty, and 300 characters
    // long.
    EXPECT_EQ(reg.readCustomPath(), folder);
    reg.writeText(strings::kValueCustomPath, "");
    EXPECT_EQ(reg.readCustomPath(), folder);
    reg.writeText(strings::kValueCustomPath, std::string(300, 'x'));
    EXPECT_EQ(reg.readCustomPath(), folder) << "a path too long for its reader is absent";
}

TEST_F(CMyRegistryTest, AFailedWriteIsQuiet) {
    // A plain file stands where the settings folder's parent should be, so no folder can be
    // created below it.
    writeFile(dir.file("plain"), "x");
    testing_support::ScopedEnv blocked("LUMETRA_PRO_CONFIG_DIR", dir.file("plain") + "/cfg");
    CMyRegistry reg;
    EXPECT_FALSE(reg.openForWriting());
    // The object stays closed after the failed open, and a later write only returns false.
    EXPECT_FALSE(reg.writeNumber(strings::kValueOverwrite, 1));
    EXPECT_FALSE(reg.isOpen());
}
