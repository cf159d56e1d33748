/*
 * Pins the wording of the texts that are filled in at run time, and the conversion of line ends
 * for display.
 */
#include "uploader/UploaderTexts.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

using namespace tessaport::texts;

TEST(UploaderTextsTest, FilledTexts) {
    EXPECT_EQ(SignedInAs("ann"), "Signed in as ann");
    EXPECT_EQ(SignedInAs(""), "Signed in as ");
    EXPECT_EQ(UploadingFile(2, 5), "Uploading image file: 2 of 5");
    EXPECT_EQ(UploadedOf(2, 5), "2 of 5 image files uploaded successfully");
    EXPECT_EQ(GetInfoFailed("Http error:404"), "Method 'getInfo' method.\r\n Http error:404");
}

TEST(UploaderTextsTest, TotalBytesInMegabytesWithTwoDecimals) {
    // The rows at 5242 and 5243 bytes sit on either side of the rounding step: divided by 1048576
    // they give 0.004999 and 0.0050001, hence 0.00 and 0.01.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {{3145728, "Total bytes to send: 3.00 MB"},
                 {0, "Total bytes to send: 0.00 MB"},
                 {1, "Total bytes to send: 0.00 MB"},
                 {5242, "Total bytes to send: 0.00 MB"},
                 {5243, "Total bytes to send: 0.01 MB"},
                 {1572864, "Total bytes to send: 1.50 MB"},
                 {10ull * 1024 * 1024 * 1024, "Total bytes to send: 10240.00 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(TotalBytesToSend(c.bytes), c.text) << c.bytes;
}

TEST(UploaderTextsTest, TotalBytesKeepTheDotUnderAnyLocale) {
    // A desktop with a comma locale must not change the text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    // An EXPECT, so that the locale is restored below even when the comparison fails.
    EXPECT_EQ(TotalBytesToSend(3145728), "Total bytes to send: 3.00 MB");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(UploaderTextsTest, ForDisplayTurnsCrLfIntoLf) {
    EXPECT_EQ(ForDisplay(kAuthHeader), "Lumetra Pro needs permission\n to connect to your Flickr account.");
    // Only the pair \r\n is replaced; a lone \r stays, also at the very end of the text.
    EXPECT_EQ(ForDisplay("a\r\n\r\nb\rc\n"), "a\n\nb\rc\n");
    EXPECT_EQ(ForDisplay("end\r"), "end\r");
}

TEST(UploaderTextsTest, CaptionsDifferByOneTrailingBlank) {
    EXPECT_EQ(std::string(kCaptionLostConnection), std::string(kCaption) + " ");
}

} // namespace
