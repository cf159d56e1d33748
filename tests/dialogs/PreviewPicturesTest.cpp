/*
 * Checks the pictures behind the previews: decoding to the size of a box, turning upright,
 * centring on grey, applying an effect and caching a graphic. Pictures are written to a temporary
 * directory where a file is needed, and the results are compared by size, by single pixels or
 * through patchGrid. That helper turns the patch picture into letters, ABC over DEF, so a flip,
 * turn or crop shows up as a different text.
 */
#include "dialogs/preview/PreviewPictures.h"

#include "../engine/ProcessorFixtures.h"
#include "TempDir.h"
#include "dialogs/preview/EffectViews.h"
#include "dialogs/preview/GraphicCache.h"
#include "imaging/IS40Pixels.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dialogs::preview;
using processor_fixtures::patchGrid;
using processor_fixtures::patchPicture;

namespace {

imaging::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel takes three bytes, hence x * 3, and each row is located through row(y)
            // instead of an offset from the first row.
            std::uint8_t* p = img.row(y) + x * 3;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    return img;
}

// Returns ints instead of bytes, so a failed comparison prints numbers and not characters. There
// is no range check: x and y must lie inside a picture with three bytes a pixel.
std::array<int, 3> pixel(const imaging::Image& img, int x, int y) {
    const std::uint8_t* p = img.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

class PreviewPicturesTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
};

} // namespace

TEST_F(PreviewPicturesTest, PicturesAreDecodedAtTheirFitSizeForTheBox) {
    struct Case {
        const char* name;
        int format;
        int scale; // the patch picture enlarged this many times
        imaging::Size box;
        imaging::Size fit;
    };
    // The fit keeps the proportions and does not enlarge. For "tall box.jpg" the source is 48 x 32
    // times 4, so 192 x 128; the width of 40 is the tighter side, and 128 * 40 / 192 = 26.67 is
    // cut to 26. "small.png" stays 48 x 32 although its box has room for more.
    const Case cases[] = {
        // A JPEG four times the box is decoded at a reduced scale, then fitted.
        {"big.jpg", imaging::kFormatJpeg, 8, {96, 96}, {96, 64}},
        {"tall box.jpg", imaging::kFormatJpeg, 4, {40, 200}, {40, 26}},
        {"small.png", imaging::kFormatPng, 1, {100, 100}, {48, 32}},
        {"exact.bmp", imaging::kFormatBmp, 2, {96, 64}, {96, 64}},
    };
    for (const Case& c : cases) {
        const imaging::Image source = patchPicture();
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(processor_fixtures::writePicture(
            path, imaging::IS40_ResizeImage(source, source.width * c.scale, source.height * c.scale),
            c.format));
        const FittedPicture fitted = decodeFitted(path, c.box);
        // The full size is that of the file before fitting, 384 x 256 for "big.jpg", even where
        // the decoder worked at a reduced scale.
        EXPECT_EQ(fitted.fullSize, (imaging::Size{48 * c.scale, 32 * c.scale})) << c.name;
        EXPECT_EQ(fitted.image.width, c.fit.width) << c.name;
        EXPECT_EQ(fitted.image.height, c.fit.height) << c.name;
    }
    // What is shown is the picture, not its corner.
    const FittedPicture fitted = decodeFitted(dir.file("big.jpg"), {96, 96});
    // The 96 x 64 result is halved first because patchGrid is given the patch picture's own 48 x
    // 32 layout throughout these tests.
    EXPECT_EQ(patchGrid(imaging::IS40_ResizeImage(fitted.image, 48, 32)), "ABC/DEF");
}

// The previews show what the batch works on: the picture as displayed. A
// camera portrait stored sideways (orientation 6, as JPEG EXIF or a TIFF's
// own tag) is fitted and shown upright, its full size the displayed one.
TEST_F(PreviewPicturesTest, TurnedPicturesAreShownUpright) {
    // The turned picture is 32 x 48, so the file holds 128 x 192 pixels. Orientation 6 asks for a
    // clockwise quarter turn, which undoes this one and gives the 192 x 128 expected below.
    const imaging::Image sideways = imaging::IS40_QuickRotateImage(patchPicture(), 2); // counter-clockwise
    for (const auto& [name, format] :
         {std::pair{"turned.jpg", imaging::kFormatJpeg}, std::pair{"turned.tif", imaging::kFormatTiff}}) {
        const std::string path = dir.file(name);
        ASSERT_TRUE(processor_fixtures::writePicture(
            path, imaging::IS40_ResizeImage(sideways, sideways.width * 4, sideways.height * 4), format));
        // The # makes exiftool take 6 as the raw tag value instead of a description. A failed run
        // ends the test here, since an untagged file would make the checks below meaningless.
        ASSERT_EQ(platform::runAndWait("exiftool", {"-q", "-overwrite_original", "-Orientation#=6", path}),
                  0);
        const FittedPicture fitted = decodeFitted(path, {96, 96});
        EXPECT_EQ(fitted.fullSize, (imaging::Size{192, 128})) << name;
        // The sides are checked before the letters because the resize to 48 x 32 below forces any
        // shape into the expected one and would hide swapped sides.
        ASSERT_EQ(fitted.image.width, 96) << name;
        ASSERT_EQ(fitted.image.height, 64) << name;
        EXPECT_EQ(patchGrid(imaging::IS40_ResizeImage(fitted.image, 48, 32)), "ABC/DEF") << name;
        const imaging::Image full = decodePicture(path);
        ASSERT_EQ(full.width, 192) << name;
        EXPECT_EQ(patchGrid(imaging::IS40_ResizeImage(full, 48, 32)), "ABC/DEF") << name;
    }
}

TEST_F(PreviewPicturesTest, AnUnreadableFileGivesNoPicture) {
    processor_fixtures::writePicture(dir.file("ok.png"), patchPicture(), imaging::kFormatPng);
    std::filesystem::copy_file(dir.file("ok.png"), dir.file("cut.png"));
    // Forty bytes keep the PNG signature and the header chunk with the picture's size, but no
    // complete pixel data. The decoder can start on such a file and must still return an empty
    // picture, not a partly filled one.
    std::filesystem::resize_file(dir.file("cut.png"), 40);
    for (const char* name : {"missing.jpg", "cut.png"}) {
        EXPECT_TRUE(decodePicture(dir.file(name)).empty()) << name;
        EXPECT_TRUE(decodeFitted(dir.file(name), {50, 50}).image.empty()) << name;
    }
    // The uncut file still decodes, so the failure of its copy comes from the cut.
    EXPECT_EQ(decodePicture(dir.file("ok.png")).width, 48);
}

TEST(EffectViewsTest, PictureIsCentredOnLightGreyWithIntegerHalves) {
    const imaging::Image view = centredInBox(solid(3, 2, 10, 20, 30), {8, 5});
    ASSERT_EQ(view.width, 8);
    ASSERT_EQ(view.height, 5);
    // Offsets (8 - 3) / 2 = 2 and (5 - 2) / 2 = 1.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            // Of the 5 spare columns 2 go left and 3 right, and of the 3 spare rows 1 goes above
            // and 2 below: the odd one lands on the right and at the bottom.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixel(view, x, y),
                      (inside ? std::array<int, 3>{10, 20, 30} : std::array<int, 3>{0xD7, 0xD7, 0xD7}))
                << x << "," << y;
        }
    // An empty picture still gives a box full of grey, whereas a box with a side of 0 gives an
    // empty image.
    EXPECT_EQ(pixel(centredInBox({}, {4, 4}), 1, 1), (std::array<int, 3>{0xD7, 0xD7, 0xD7})) << "no picture";
    EXPECT_TRUE(centredInBox(solid(3, 2, 0, 0, 0), {0, 4}).empty());
}

TEST(EffectViewsTest, AfterViewAppliesTheEffectToACopy) {
    const imaging::Image base = patchPicture();
    engine::EffectSettings flip;
    flip.effect = engine::kEffectFlip;
    // The horizontal flip swaps the rows, top for bottom, and the vertical one reverses each row,
    // so ABC becomes CBA.
    flip.flipOption = engine::kFlipHorizontal;
    EXPECT_EQ(patchGrid(withEffect(base, flip)), "DEF/ABC");
    flip.flipOption = engine::kFlipVertical;
    EXPECT_EQ(patchGrid(withEffect(base, flip)), "CBA/FED");
    EXPECT_EQ(patchGrid(base), "ABC/DEF") << "the base stays as decoded";

    engine::EffectSettings invert;
    invert.effect = engine::kEffectInvert;
    invert.channelMask = 0;
    EXPECT_EQ(withEffect(base, invert).pixels, base.pixels) << "no channel ticked";
    // Mask 1 inverts the first byte of a pixel alone: 220, 30, 30 becomes 35, 30, 30.
    invert.channelMask = 1;
    EXPECT_EQ(pixel(withEffect(base, invert), 0, 0), (std::array<int, 3>{255 - 220, 30, 30}));
}

TEST_F(PreviewPicturesTest, GraphicIsDecodedAgainOnlyWhenItsFileChanges) {
    GraphicCache cache;
    // Both calls return null, so only state() tells an empty path from a file that does not exist.
    EXPECT_EQ(cache.get(""), nullptr);
    EXPECT_EQ(cache.state(), GraphicCache::State::NoPath);
    EXPECT_EQ(cache.get(dir.file("logo.png")), nullptr);
    EXPECT_EQ(cache.state(), GraphicCache::State::Missing);

    const std::string logo = dir.file("logo.png");
    ASSERT_TRUE(processor_fixtures::writePicture(logo, solid(4, 3, 1, 2, 3), imaging::kFormatPng));
    const imaging::Image* first = cache.get(logo);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.state(), GraphicCache::State::Ready);
    EXPECT_EQ(first->width, 4);
    // An equal pointer shows that the stored picture was handed out again without another decode.
    // The cache owns the picture, so nothing is deleted here.
    EXPECT_EQ(cache.get(logo), first);

    // Replaced by another picture: the new one is shown.
    ASSERT_TRUE(processor_fixtures::writePicture(logo, solid(7, 5, 1, 2, 3), imaging::kFormatPng));
    // The two writes can follow each other so quickly that the file's time stays the same. Moving
    // it on by two seconds makes sure that the replacement carries a different time.
    std::filesystem::last_write_time(logo, std::filesystem::last_write_time(logo) + std::chrono::seconds(2));
    ASSERT_NE(cache.get(logo), nullptr);
    EXPECT_EQ(cache.get(logo)->width, 7);

    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // cache looks. The file exists but cannot be decoded, which is reported as Unreadable and not
    // as Missing.
    std::ofstream(dir.file("notes.png")) << "not a picture";
    EXPECT_EQ(cache.get(dir.file("notes.png")), nullptr);
    EXPECT_EQ(cache.state(), GraphicCache::State::Unreadable);
}
