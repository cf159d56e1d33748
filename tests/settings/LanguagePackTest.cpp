/*
 * Checks the language pack reader from raw bytes to found texts. LanguagePack::parse takes lines
 * of the form number=text, keeps the good ones and counts the bad ones, but gives no pack at all
 * when no entry is left or the bytes are not plain UTF-8 text. LanguagePack::load does the same
 * for a file and can name the cause when it refuses one.
 */
#include "settings/LanguagePack.h"

#include "OddFiles.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

using settings::LanguagePack;

TEST(LanguagePack, EntriesEscapesAndBlanks) {
    // The literals are split after some \x escapes because a hex escape takes in every hex digit
    // that follows, and the "e" or "b" of the next word would become part of it. The input also
    // mixes both kinds of line break.
    const auto pack = LanguagePack::parse("\xEF\xBB\xBF# German\r\n"
                                          "391= Gr\xC3\xB6\xC3\x9F"
                                          "e \xC3\xA4ndern\r\n"
                                          "411=\xC3\x9C"
                                          "ber Lumetra Pro\\s\r\n"
                                          "414=Zeile 1\\r\\n\\tZeile 2 \\\\ Ende\n"
                                          "\n"
                                          "120=old\n"
                                          "120=new\n"
                                          "65535=max\n"
                                          "392=  blanks kept  \n"
                                          "393=\n"
                                          "0=zero");
    ASSERT_TRUE(pack);
    const auto text = [&](int id) { return pack->find(id) ? *pack->find(id) : std::string("<none>"); };
    EXPECT_EQ(text(391), " Gr\xC3\xB6\xC3\x9F"
                         "e \xC3\xA4ndern");
    // The escape \s spells a blank at the end of a line, where a plain one is easily lost.
    EXPECT_EQ(text(411), "\xC3\x9C"
                         "ber Lumetra Pro ");
    EXPECT_EQ(text(414), "Zeile 1\r\n\tZeile 2 \\ Ende");
    // Of two lines with the same number the later one wins.
    EXPECT_EQ(text(120), "new");
    EXPECT_EQ(text(65535), "max");
    EXPECT_EQ(text(392), "  blanks kept  ");
    EXPECT_EQ(text(393), "<none>") << "an empty text keeps the built-in one";
    EXPECT_EQ(text(0), "zero") << "the last line needs no line break";
    // The comment, the blank line and the empty text of 393 do not count as skipped.
    EXPECT_EQ(pack->skippedLines(), 0u);
}

TEST(LanguagePack, BadLinesAreSkippedAlone) {
    const auto pack = LanguagePack::parse("391=good\n"
                                          "65536=too big\n"
                                          "123456=too long\n"
                                          "=no number\n"
                                          " 392=leading blank\n"
                                          "39a=letters\n"
                                          "394 missing equals\n"
                                          "395=bad \\q escape\n"
                                          "396=ends in backslash\\\n"
                                          "398=also good\n");
    ASSERT_TRUE(pack);
    // Ten lines, of which 391 and 398 are good, leave 8 skipped. An unknown escape or a lone
    // backslash at the end costs the whole line, not just the character.
    EXPECT_EQ(pack->size(), 2u);
    EXPECT_EQ(pack->skippedLines(), 8u);
    EXPECT_EQ(*pack->find(398), "also good");
}

TEST(LanguagePack, FilesThatDoNotLoad) {
    // Texts with a zero byte are given with their length, as they would otherwise end at that
    // zero. "TooLarge" is one well-formed entry whose four leading characters push it over
    // kMaxFileSize.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Empty", ""},
        {"CommentsOnly", "# nothing\n\n"},
        {"NoValidEntry", "hello\nworld\n"},
        {"ZeroByte", std::string("391=a\0b\n", 8)},
        {"NotUtf8", "391=caf\xE9\n"},
        {"BinaryLibrary", std::string("MZ\x90\0\x03\0\0\0", 8)},
        {"TooLarge", "391=" + std::string(LanguagePack::kMaxFileSize, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(LanguagePack::parse(c.bytes)) << c.name;

    testing_support::TempDir dir;
    EXPECT_FALSE(LanguagePack::load(dir.file("missing.lang")));
    EXPECT_FALSE(LanguagePack::load(dir.str())) << "a folder";
    std::ofstream(dir.file("ok.lang")) << "391=ok\n";
    ASSERT_TRUE(LanguagePack::load(dir.file("ok.lang")));
    // The loaded pack is a temporary that lives until the end of this statement, long enough for
    // the comparison.
    EXPECT_EQ(*LanguagePack::load(dir.file("ok.lang"))->find(391), "ok");
}

class LanguagePackOddFile : public testing::TestWithParam<testing_support::OddFile> {};

TEST_P(LanguagePackOddFile, IsRefusedAtOnceNamingTheCause) {
    testing_support::TempDir dir;
    const std::string path = dir.file("de.lang");
    ASSERT_TRUE(testing_support::makeOddFile(GetParam(), path));
    // Runs in a child with a time limit, because a blocking open of the fifo or a read of the
    // endless device would never return. The lambda's result is the verdict, and status 0 means it
    // was true in time.
    const int status = testing_support::runInChildWithin(10, [&] {
        std::string whyNot;
        const bool loaded = LanguagePack::load(path, &whyNot).has_value();
        const char* cause =
            GetParam() == testing_support::OddFile::Folder ? "is a folder" : "is not a regular file";
        return !loaded && whyNot == cause;
    });
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LanguagePackOddFile,
                         testing::Values(testing_support::OddFile::Fifo, testing_support::OddFile::Folder,
                                         testing_support::OddFile::DevZero),
                         [](const auto& info) {
                             return std::string(testing_support::oddFileName(info.param));
                         });
