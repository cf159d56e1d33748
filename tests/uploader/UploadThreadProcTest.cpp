/*
 * Runs whole uploads against the local fake service and compares what the upload window recorded
 * with exact event lists. Before each test a frob and then a token are fetched, so the engine
 * starts out signed in. The tests write small files, hand their paths to an engine and read the
 * scripted window's events, progress texts and the service's stored uploads.
 */
#include "uploader/UploadThreadProc.h"

#include "UploaderRunFixture.h"
#include "imaging/IS40Files.h"
#include "uploader/AuthCalls.h"
#include "uploader/CPhotoUploader.h"

#include <gtest/gtest.h>

namespace {

using testing_support::UploaderRunFixture;
using Strings = std::vector<std::string>;

class UploadThreadProcTest : public UploaderRunFixture {
protected:
    void SetUp() override {
        // The base goes first because it checks that the service runs, and RequestToken comes last
        // because it sends the frob that RequestFrob stores in auth_.
        UploaderRunFixture::SetUp();
        ASSERT_TRUE(RequestFrob(auth_, config_));
        ASSERT_TRUE(RequestToken(auth_, config_));
    }

    std::string writePng(const std::string& name, int width, int height) {
        const std::string path = dir_.file(name);
        auto dest = imaging::IS40_OpenFileDest(path);
        // The chain stops at the first failure, so a destination that did not open is never
        // dereferenced.
        EXPECT_TRUE(dest && imaging::IS40_WritePNG(*dest, imaging::Image::rgb(width, height)) > 0 &&
                    imaging::IS40_CloseDest(std::move(dest)));
        return path;
    }

    tessaport::DialogResult upload(const Strings& paths) {
        CPhotoUploader engine(config_, paths);
        // The engine gets a pointer to the fixture's auth_, which outlives it; the engine itself
        // lives only until ShowUpload returns.
        engine.SetAuthInfo(&auth_);
        return ui_.ShowUpload(engine);
    }

    CAuthInfo auth_;
};

TEST_F(UploadThreadProcTest, ThumbnailForEveryPictureAndTheNumberForEveryFile) {
    ui_.thumbnailBox = {110, 94};
    // Small enough that each upload body fits one chunk of the progress bar.
    const Strings paths = {writePng("a.png", 200, 150), writeFile("notes.txt", "no picture"),
                           writePng("b.png", 20, 10)};
    EXPECT_EQ(upload(paths), tessaport::DialogResult::Ok);
    // The text file counts in "2 of 3" but gets "nothumb", which takes away the picture of a.png.
    // The last "nothumb" clears the box after b.png.
    EXPECT_EQ(ui_.upload.events, (Strings{"thumb:110x94", "text:Uploading image file: 1 of 3", "range:0-0",
                                          "nothumb", "text:Uploading image file: 2 of 3", "range:0-0",
                                          "thumb:110x94", "text:Uploading image file: 3 of 3", "range:0-0",
                                          "text:Images uploaded succesfully!", "nothumb", "close:ok"}));
    EXPECT_EQ(uploadNumbers().size(), 3u);
}

TEST_F(UploadThreadProcTest, NonPicturesAloneNeverTouchTheBox) {
    EXPECT_EQ(upload({writeFile("a.txt", "x"), writeFile("b.txt", "y")}), tessaport::DialogResult::Ok);
    // With no thumbnail ever set there is none to clear, so no "nothumb" appears, not even before
    // closing.
    EXPECT_EQ(ui_.upload.events,
              (Strings{"text:Uploading image file: 1 of 2", "range:0-0", "text:Uploading image file: 2 of 2",
                       "range:0-0", "text:Images uploaded succesfully!", "close:ok"}));
}

TEST_F(UploadThreadProcTest, RejectedUploadClearsTextAndThumbnailAndCloses) {
    ASSERT_TRUE(service_.control("mode=err"));
    EXPECT_EQ(upload({writePng("a.png", 64, 48), writePng("b.png", 64, 48)}),
              tessaport::DialogResult::Cancel);
    // The refusal of the first file ends the run: "2 of 2" never appears and b.png gets no
    // thumbnail event.
    EXPECT_EQ(ui_.upload.events, (Strings{"thumb:110x94", "text:Uploading image file: 1 of 2", "range:0-0",
                                          "text:", "nothumb", "close:cancel"}));
}

TEST_F(UploadThreadProcTest, ProgressCountsChunksAndThePercentageNeverPassesAHundred) {
    const Strings paths = {writeFile("a.bin", std::string(10 * 1024, 'a')),
                           writeFile("b.bin", std::string(5 * 1024, 'b'))};
    EXPECT_EQ(upload(paths), tessaport::DialogResult::Ok);
    const Strings& texts = ui_.upload.completedTexts;
    ASSERT_FALSE(texts.empty());
    // Starting below zero lets a first value of 0 pass the comparison.
    int last = -1;
    for (const auto& text : texts) {
        ASSERT_EQ(text.rfind("Completed: ", 0), 0u) << text;
        // "Completed: " is 11 characters long, and stoi stops at the first character after the
        // digits.
        const int percent = std::stoi(text.substr(11));
        // Equal neighbours are allowed; only a step backwards fails.
        EXPECT_GE(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

} // namespace
