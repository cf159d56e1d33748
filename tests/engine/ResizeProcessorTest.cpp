/*
 * Runs ResizeProcessor over small generated pictures in a temporary folder and checks what it
 * leaves: the entry in the job's picture list, the decoded result, the message boxes and the error
 * log. The fixture writes a source, builds a job for it and resizes one entry; the tests then take
 * the result's path from that same entry, because the processor replaces it in place. One test
 * goes through BatchRunner instead, to check counts over several pictures. The parameterised suite
 * at the end repeats the check for JPEGs whose orientation tag turns or mirrors them.
 */
#include "engine/ResizeProcessor.h"

#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "imaging/ExifFixtures.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Jpeg.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using engine::BatchJob;
using engine::CFileManager;
using engine::PictureRecord;
using engine::ResizeProcessor;
using testing_support::TempDir;

namespace {

// Red climbs from 0 to 255 from left to right and green from top to bottom, so a width of 3 gives
// red 0, 127, 255. The max(1, ...) keeps a side of one pixel from dividing by zero.
imaging::Image gradient(int w, int h) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = 128;
        }
    return img;
}

class ResizeProcessorTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so ui has to stay above files and
    // processor, which are both constructed from it.
    TempDir dir;
    platform::ScriptedUserInterface ui;
    CFileManager files{ui};
    ResizeProcessor processor{ui};

    // The format is a number that callers pair with the extension by hand: 1 for .bmp, 3 for .jpg,
    // 4 for .png, 5 for .pcx, 14 for .tga. A failed write is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value; the test then goes on with the path.
    std::string picture(const std::string& name, int w, int h, int format) {
        PictureRecord r;
        r.image = gradient(w, h);
        r.format = format;
        r.jpegQuality = 90;
        const std::string path = dir.file(name);
        EXPECT_TRUE(files.WritePicture(path, r)) << r.errorText;
        return path;
    }

    PictureRecord read(const std::string& path) {
        PictureRecord r;
        EXPECT_TRUE(files.ReadPicture(path, r)) << path;
        return r;
    }

    // Defaults for the tests: the result goes beside the source with a size suffix, and enlarging
    // is allowed. resizeType is not set here, so a test that leaves it alone gets BatchJob's own
    // default.
    BatchJob job(std::vector<std::string> pictures) {
        BatchJob j;
        j.operation = engine::OperationKind::Resize;
        j.pictures = std::move(pictures);
        j.sameAsSource = 1;
        j.addSuffix = 1;
        j.doNotEnlarge = 0;
        return j;
    }

    // The flag is cleared first, so a true value afterwards was set by this call and not left in
    // the job.
    bool run(BatchJob& j, std::size_t index = 0) {
        j.leaveUnchanged = false;
        return processor.ResizePicture(j, index);
    }
};

} // namespace

TEST_F(ResizeProcessorTest, WritesThePresetSizeBesideTheSourceWithTheSizeSuffix) {
    struct Case {
        int w, h, preset;
        bool keep;
        const char* suffix;
    };
    // Preset 2 is an 800x600 box: 900x600 is limited by its width (600 * 800 / 900 = 533), 600x900
    // by its height (600 * 600 / 900 = 400). Preset 4 is 240x320. Stretching fills it as it
    // stands, but with the aspect kept the box is turned for a landscape source: 640x480 becomes
    // 320x240, where the upright box would give 240x180.
    const Case cases[] = {
        {900, 600, 2, true, "_800x533"},
        {600, 900, 2, true, "_400x600"},
        {700, 700, 1, true, "_480x480"},
        {640, 480, 4, false, "_240x320"},
        {640, 480, 4, true, "_320x240"},
    };
    for (const Case& c : cases) {
        const std::string src = picture("p.png", c.w, c.h, 4);
        BatchJob j = job({src});
        j.resizeType = c.preset;
        j.keepAspect = c.keep;
        ASSERT_TRUE(run(j)) << c.suffix;
        const std::string want = dir.file(std::string("p") + c.suffix + ".png");
        EXPECT_EQ(j.pictures[0], want);
        EXPECT_FALSE(j.leaveUnchanged);
        const PictureRecord out = read(want);
        EXPECT_EQ(out.format, 4) << "the picture keeps its format";
        // Builds the suffix from the decoded size, so the name and the pixels have to agree.
        EXPECT_EQ("_" + std::to_string(out.width()) + "x" + std::to_string(out.height()), c.suffix);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ResizeProcessorTest, JpegKeepsItsExifAndOrientationAndShrinksFromAReducedDecode) {
    const std::string src = dir.file("photo.jpg");
    ASSERT_TRUE(
        exif_fixtures::makeExifJpeg(src, {/*bigEndian*/ false, /*orientation*/ 3, /*thumbnail*/ true}));
    BatchJob j = job({src});
    j.resizeType = 5;
    j.customWidth = 8;
    j.customHeight = 6;
    ASSERT_TRUE(run(j));
    EXPECT_EQ(j.pictures[0], dir.file("photo_8x6.jpg"));
    const PictureRecord out = read(j.pictures[0]);
    EXPECT_EQ(out.width(), 8u);
    EXPECT_EQ(out.height(), 6u);
    // exiftool prints one value per line, Orientation before Make as requested.
    EXPECT_EQ(exif_fixtures::exiftoolValue(j.pictures[0], "-IFD0:Orientation -IFD0:Make"), "3\nMaker");

    // The next JPEG of the batch gets no EXIF from the previous one.
    const std::string plain = picture("plain.jpg", 40, 30, 3);
    BatchJob k = job({plain});
    k.resizeType = 5, k.customWidth = 20, k.customHeight = 15;
    // Both jobs use the fixture's single processor, so EXIF data it still held from photo.jpg
    // would appear here as a Make.
    ASSERT_TRUE(run(k));
    EXPECT_EQ(exif_fixtures::exiftoolValue(k.pictures[0], "-IFD0:Make"), "");
}

TEST_F(ResizeProcessorTest, SmallPicturesAreCopiedUnchangedWhenNotToBeEnlarged) {
    const std::string src = picture("small.png", 64, 48, 4);
    std::filesystem::create_directory(dir.path() / "out");
    BatchJob j = job({src});
    j.doNotEnlarge = 1;
    j.sameAsSource = 0;
    j.customFolder = dir.file("out");
    // False means that nothing was resized, not that nothing was written: the copy lands in the
    // chosen folder under its plain name, without a size suffix even though addSuffix is on.
    EXPECT_FALSE(run(j));
    EXPECT_TRUE(j.leaveUnchanged);
    EXPECT_EQ(j.pictures[0], dir.file("out/small.png"));
    EXPECT_EQ(read(j.pictures[0]).width(), 64u);

    // Without the option it is enlarged.
    BatchJob k = job({src});
    ASSERT_TRUE(run(k));
    // The default size applies here, so the 64 pixels grow sixteenfold.
    EXPECT_EQ(read(k.pictures[0]).width(), 1024u);
}

TEST_F(ResizeProcessorTest, InvalidSizeAndUnreadablePicturesAreSkippedWithTheirMessage) {
    const std::string src = picture("a.png", 30, 20, 4);
    BatchJob j = job({src});
    // Type 5 takes its box from customWidth and customHeight; both are left at their defaults,
    // which are refused as a size.
    j.resizeType = 5;
    EXPECT_FALSE(run(j));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Requested picture size is invalid! (" + src + ")");
    EXPECT_EQ(j.pictures[0], src);

    // Emptied so that the count below covers the second job alone.
    ui.messages.clear();
    std::ofstream(dir.file("notes.jpg")) << "text";
    BatchJob k = job({dir.file("notes.jpg")});
    EXPECT_FALSE(run(k));
    EXPECT_TRUE(k.leaveUnchanged);
    EXPECT_EQ(k.pictures[0], dir.file("notes.jpg"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Cannot read picture file"), std::string::npos);
}

TEST_F(ResizeProcessorTest, ExtremeShapesKeepAPixelASide) {
    struct Case {
        int width, height, boxWidth, boxHeight;
        std::uint32_t wantWidth, wantHeight;
    };
    // Plain scaling would lose the short side: 2000x10 in a 40x30 box scales by 0.02, which makes
    // the height 0.2, and 10x2000 scales by 0.015, which makes the width 0.15. Both must come out
    // as 1. The last case has a box that is itself one pixel high.
    for (const Case& c : {Case{2000, 10, 40, 30, 40, 1}, Case{10, 2000, 40, 30, 1, 30},
                          Case{16384, 64, 40, 30, 40, 1}, Case{2000, 10, 20, 1, 20, 1}}) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string src = picture(label + ".png", c.width, c.height, imaging::kFormatPng);
        BatchJob j = job({src});
        j.resizeType = 5;
        j.customWidth = c.boxWidth;
        j.customHeight = c.boxHeight;
        j.keepAspect = 1;
        ASSERT_TRUE(run(j)) << label;
        const PictureRecord out = read(j.pictures[0]);
        EXPECT_EQ(out.width(), c.wantWidth) << label;
        EXPECT_EQ(out.height(), c.wantHeight) << label;
        EXPECT_TRUE(ui.messages.empty()) << label;
    }
}

TEST_F(ResizeProcessorTest, FailedWritesAreLoggedAndKeepTheDecidedPath) {
    const std::string src = picture("a.png", 30, 20, 4);
    BatchJob j = job({src});
    j.sameAsSource = 0;
    j.customFolder = dir.file("missing-folder");
    // With the aspect not kept, 30x20 becomes exactly 10x10, which fixes the name expected below.
    j.resizeType = 5, j.customWidth = 10, j.customHeight = 10, j.keepAspect = 0;
    EXPECT_FALSE(run(j));
    EXPECT_TRUE(j.leaveUnchanged);
    // Unlike an unreadable source, a failed write still replaces the entry, here with a path where
    // no file exists.
    EXPECT_EQ(j.pictures[0], dir.file("missing-folder/a_10x10.png"));
    EXPECT_EQ(j.errorLog, "\r\n" + dir.file("missing-folder/a_10x10.png") + " : Cannot write to file. : -err.code- 4 (No such file or directory)");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));
}

TEST_F(ResizeProcessorTest, SizeLimitAppliesToJpegOnlyAndSkipsSilentlyWhenUnreachable) {
    const std::string jpg = picture("big.jpg", 400, 300, 3);
    BatchJob j = job({jpg});
    j.resizeType = 5, j.customWidth = 300, j.customHeight = 200, j.keepAspect = 0;
    j.maxFileSizeOn = 1;
    // No JPEG fits into 0 KB, so the limit cannot be met at any quality.
    j.maxFileSizeKB = 0;
    EXPECT_FALSE(run(j));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("big_300x200.jpg")));

    const std::string pcx = picture("art.pcx", 40, 30, 5);
    BatchJob k = job({pcx});
    k.resizeType = 5, k.customWidth = 20, k.customHeight = 15;
    k.maxFileSizeOn = 1, k.maxFileSizeKB = 0;
    ASSERT_TRUE(run(k));
    EXPECT_EQ(read(k.pictures[0]).format, 5) << "a PCX stays PCX and ignores the limit";
}

TEST_F(ResizeProcessorTest, SameNameBesideTheSourceOverwritesItInPlace) {
    const std::string src = picture("in-place.bmp", 50, 40, 1);
    BatchJob j = job({src});
    // Without a suffix the target beside the source has the source's own path.
    j.addSuffix = 0;
    j.resizeType = 5, j.customWidth = 25, j.customHeight = 20;
    ASSERT_TRUE(run(j));
    EXPECT_EQ(j.pictures[0], src);
    EXPECT_EQ(read(src).width(), 25u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST_F(ResizeProcessorTest, ABatchCountsAndReplacesEntries) {
    const std::string a = picture("a.png", 60, 40, 4);
    std::ofstream(dir.file("b.png")) << "broken";
    const std::string c = picture("c.tga", 60, 40, 14);
    // The broken picture stands in the middle to show that a skip neither stops the batch nor
    // shifts the entries: it keeps its own path while its neighbours get their results.
    BatchJob j = job({a, dir.file("b.png"), c});
    j.resizeType = 5, j.customWidth = 30, j.customHeight = 20;
    engine::NullProgressView progress;
    engine::BatchRunner::run(j, processor, progress);
    EXPECT_EQ(j.processedCount, 2);
    EXPECT_EQ(j.skippedCount, 1);
    EXPECT_EQ(j.pictures, (std::vector<std::string>{dir.file("a_30x20.png"), dir.file("b.png"), dir.file("c_30x20.tga")}));
}

namespace {

// The stored size is that of the pixels in the file, before the orientation is applied. For
// orientations 5 to 8 it is therefore the size in resultName with its sides swapped.
struct DisplayedCase {
    const char* name;
    int orientation; ///< 0: no EXIF
    int resizeType;
    int keepAspect;
    int storedWidth, storedHeight; ///< of the result
    const char* resultName;
};

class ResizeAsDisplayed : public ResizeProcessorTest, public ::testing::WithParamInterface<DisplayedCase> {};

// A camera portrait is stored landscape with orientation 6: the box, the
// size and the name follow what a viewer shows, the tag stays.
TEST_P(ResizeAsDisplayed, BoxAndNameFollowThePictureAsDisplayed) {
    const DisplayedCase& c = GetParam();
    const std::string src = picture("photo.jpg", 1600, 1200, imaging::kFormatJpeg);
    if (c.orientation != 0) {
        // The # makes exiftool take the orientation as a raw number, and -overwrite_original stops
        // it from leaving a backup copy beside the picture.
        ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-overwrite_original", "-Make=Maker",
                                                    "-Orientation#=" + std::to_string(c.orientation), src}),
                  0);
    }
    BatchJob j = job({src});
    j.resizeType = c.resizeType;
    j.keepAspect = c.keepAspect;
    ASSERT_TRUE(run(j));
    EXPECT_EQ(j.pictures[0], dir.file(c.resultName));
    const PictureRecord out = read(j.pictures[0]);
    EXPECT_EQ(out.width(), static_cast<std::uint32_t>(c.storedWidth));
    EXPECT_EQ(out.height(), static_cast<std::uint32_t>(c.storedHeight));
    EXPECT_EQ(exif_fixtures::exiftoolValue(j.pictures[0], "-IFD0:Orientation"),
              c.orientation ? std::to_string(c.orientation) : "");
}

// The source is stored as 1600x1200. Upright, it fits the 1024x768 box of type 3 exactly. With
// orientation 6 it is shown as 1200x1600, so the height decides: 768 / 1600 = 0.48 gives 576x768
// as shown and 768x576 as stored. Stretching also fills the box as shown, so 800x600 is stored as
// 600x800. Each name becomes part of a test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeAsDisplayed,
    ::testing::Values(DisplayedCase{"NoExif", 0, 3, 1, 1024, 768, "photo_1024x768.jpg"},
                      DisplayedCase{"Upright", 1, 3, 1, 1024, 768, "photo_1024x768.jpg"},
                      DisplayedCase{"UpsideDown", 3, 3, 1, 1024, 768, "photo_1024x768.jpg"},
                      DisplayedCase{"MirroredTransposed", 5, 3, 1, 768, 576, "photo_576x768.jpg"},
                      DisplayedCase{"TurnedClockwise", 6, 3, 1, 768, 576, "photo_576x768.jpg"},
                      DisplayedCase{"Transverse", 7, 3, 1, 768, 576, "photo_576x768.jpg"},
                      DisplayedCase{"TurnedCounterClockwise", 8, 3, 1, 768, 576, "photo_576x768.jpg"},
                      DisplayedCase{"StretchedToTheBox", 6, 2, 0, 600, 800, "photo_800x600.jpg"},
                      DisplayedCase{"HandheldStretched", 6, 4, 0, 320, 240, "photo_240x320.jpg"},
                      DisplayedCase{"HandheldKeepingAspect", 8, 4, 1, 320, 240, "photo_240x320.jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
