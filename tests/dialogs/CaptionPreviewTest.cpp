/*
 * Checks which part of a picture the caption preview shows and that its pixels match the finished
 * composition. Where the origin of a pixel matters, the test picture carries its own coordinates
 * as colours, so one pixel read from a view tells where it came from. A preview gets its picture,
 * its box and, where it matters, its position before it renders a set of caption settings. The
 * geometry functions are tested on sizes alone, and the full-screen variant composes the whole
 * picture before fitting it to the screen.
 */
#include "dialogs/preview/CaptionPreview.h"

#include "dialogs/preview/PreviewGeometry.h"
#include "engine/CaptionComposer.h"

#include <gtest/gtest.h>

using namespace dialogs::preview;

namespace {

// A picture whose every pixel tells where it lies: red x, green y.
imaging::Image coordinates(int w, int h) {
    // Each coordinate has one byte, so it is unique only below 256; the largest picture made here
    // is 240 x 160.
    imaging::Image img = imaging::Image::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.row(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            // A constant that neither the white background nor the frame colours contain, as their
            // blue is 255 or 0.
            p[2] = 77;
        }
    return img;
}

std::array<int, 3> pixel(const imaging::Image& img, int x, int y) {
    // Three bytes per pixel and no check of the bounds, so x and y must lie inside the image. The
    // values are widened to int to compare with plain number triples.
    const std::uint8_t* p = img.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

std::string str(const imaging::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// With the mark off, a view holds just picture and frames, so the expected pixels depend on no
// font and the graphic can be null.
engine::CaptionSettings noMark(int position) {
    engine::CaptionSettings s;
    s.markEnabled = 0;
    s.position = position;
    return s;
}

} // namespace

TEST(PreviewGeometryTest, TheCutOutLiesAtTheMarksCorner) {
    struct Case {
        imaging::Size picture;
        int position;
        const char* cutout;
    };
    // For 200 x 100 the right edge gives 200 - 50 = 150, the bottom 100 - 40 = 60 and the centre
    // (200 - 50) / 2 = 75. A width of 201 also gives 75, since the half pixel is dropped. One side
    // that doesn't exceed the box is enough to keep the picture whole, as 300 x 30 and 50 x 100
    // show.
    const Case cases[] = {
        {{200, 100}, engine::kTopLeft, "0,0 50x40"},
        {{200, 100}, engine::kTopCenter, "75,0 50x40"},
        {{200, 100}, engine::kTopRight, "150,0 50x40"},
        {{200, 100}, engine::kBottomLeft, "0,60 50x40"},
        {{201, 100}, engine::kBottomCenter, "75,60 50x40"},
        {{200, 100}, engine::kBottomRight, "150,60 50x40"},
        // Not larger than the box both ways: the whole picture.
        {{40, 30}, engine::kBottomRight, "0,0 40x30"},
        {{300, 30}, engine::kBottomRight, "0,0 300x30"},
        {{50, 100}, engine::kTopRight, "0,0 50x100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(previewCutout(c.picture, {50, 40}, c.position)), c.cutout)
            << c.picture.width << "x" << c.picture.height << " at " << c.position;
    // From a canvas the box's size is taken where the canvas allows.
    EXPECT_EQ(str(markCorner({300, 30}, {50, 40}, engine::kBottomRight)), "250,0 50x30");
    // Each side is limited separately: the width to 50, starting at (300 - 50) / 2 = 125, while
    // the height stays at the canvas's 30. For the same sizes previewCutout() returns the whole
    // 300 x 30.
    EXPECT_EQ(str(markCorner({300, 30}, {50, 40}, engine::kBottomCenter)), "125,0 50x30");
}

TEST(CaptionPreviewTest, ShowsTheMarksCornerOfThePictureAtActualPixels) {
    CaptionPreview preview;
    preview.setPicture(coordinates(200, 100));
    preview.setBox({50, 40});
    const std::pair<int, std::array<int, 3>> corners[] = {
        {engine::kTopLeft, {0, 0, 77}},
        {engine::kTopCenter, {75, 0, 77}},
        {engine::kBottomLeft, {0, 60, 77}},
        {engine::kBottomRight, {150, 60, 77}},
    };
    for (const auto& [position, topLeft] : corners) {
        // The preview and the settings are each told the position, and the two have to agree.
        preview.setPosition(position);
        const imaging::Image view = preview.render(noMark(position), nullptr);
        ASSERT_EQ(view.width, 50);
        ASSERT_EQ(view.height, 40);
        EXPECT_EQ(pixel(view, 0, 0), topLeft) << position;
        // The last pixel lies exactly 49 and 39 further on, so nothing is scaled: the bottom-right
        // view ends at 199, 99, the last pixel of the picture.
        EXPECT_EQ(pixel(view, 49, 39), (std::array<int, 3>{topLeft[0] + 49, topLeft[1] + 39, 77}))
            << position;
    }
}

TEST(CaptionPreviewTest, ASmallPictureIsShownWholeOnWhite) {
    CaptionPreview preview;
    preview.setPicture(coordinates(3, 2));
    preview.setBox({6, 5});
    engine::CaptionSettings s = noMark(engine::kBottomRight);
    // Colours keep red in the low byte, so 0x0000FF comes out as 255, 0, 0.
    s.outer = {1, 1, 0x0000FF};
    const imaging::Image view = preview.render(s, nullptr);
    // 3 x 2 framed by one outer pixel: 5 x 4 at the top-left, white around.
    EXPECT_EQ(pixel(view, 0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(view, 1, 1), (std::array<int, 3>{0, 0, 77}));
    // The picture's last pixel, 2, 1, moved one right and one down by the ring.
    EXPECT_EQ(pixel(view, 3, 2), (std::array<int, 3>{2, 1, 77}));
    EXPECT_EQ(pixel(view, 4, 3), (std::array<int, 3>{255, 0, 0}));
    // Column 5 is the first beyond the frame and row 4, checked next, the first below it. The
    // bottom-right position doesn't move a small picture away from the top left.
    EXPECT_EQ(pixel(view, 5, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixel(view, 0, 4), (std::array<int, 3>{255, 255, 255}));
}

TEST(CaptionPreviewTest, WithoutAPictureTheFramesStillShow) {
    CaptionPreview preview;
    // An empty image stands for no picture. The inside of the view is then plain white, and the 2
    // pixel inner ring still runs along its edge.
    preview.setPicture({});
    preview.setBox({20, 10});
    engine::CaptionSettings s = noMark(engine::kTopLeft);
    s.inner = {1, 2, 0x00FF00};
    const imaging::Image view = preview.render(s, nullptr);
    ASSERT_EQ(view.width, 20);
    EXPECT_EQ(pixel(view, 0, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel(view, 5, 5), (std::array<int, 3>{255, 255, 255}));
}

// The preview of a corner is the corner of what the batch composes from the
// whole picture: frames and mark included, pixel for pixel.
TEST(CaptionPreviewTest, TheCornerMatchesTheBatchsCompositionOfTheWholePicture) {
    const imaging::Image picture = coordinates(240, 160);
    imaging::Image graphic = imaging::Image::rgb(30, 12);
    std::fill(graphic.pixels.begin(), graphic.pixels.end(), 200);
    for (int kind : {engine::kMarkText, engine::kMarkGraphic})
        for (int position :
             {engine::kTopLeft, engine::kTopRight, engine::kBottomLeft, engine::kBottomRight}) {
            engine::CaptionSettings s;
            s.text = "Corner";
            s.fontFace = "DejaVu Sans";
            s.fontSize = 16;
            s.markKind = kind;
            s.position = position;
            s.marginX = 12;
            s.marginY = 9;
            s.opacity = 60;
            // The rings add 4 + 3 pixels on each side, so 240 x 160 becomes a canvas of 254 x 174.
            // A bottom-right view of 90 x 70 therefore starts at 164, 104 and takes in both rings.
            s.inner = {1, 4, 0x00FF00};
            s.outer = {1, 3, 0xFF0000};
            CaptionPreview preview;
            preview.setPicture(picture);
            preview.setBox({90, 70});
            preview.setPosition(position);
            const imaging::Image view = preview.render(s, &graphic);

            const imaging::Image whole = engine::composeCaption(picture, s, &graphic).canvas;
            const imaging::Rect corner = markCorner({whole.width, whole.height}, {90, 70}, position);
            // The flag ends both loops at the first difference, so a mismatch gives one failure
            // per combination and not one per pixel.
            bool same = true;
            for (int y = 0; y < 70 && same; ++y)
                for (int x = 0; x < 90 && same; ++x)
                    same = pixel(view, x, y) == pixel(whole, corner.left + x, corner.top + y);
            EXPECT_TRUE(same) << "kind " << kind << " position " << position;
        }
}

TEST(CaptionPreviewTest, FullScreenCaptionIsComposedAtFullSizeThenFitted) {
    struct Case {
        imaging::Size picture;
        imaging::Size shown;
        imaging::Point at;
    };
    // The image is centred on 1280 x 1024: (1280 - 1040) / 2 = 120 and (1024 - 540) / 2 = 242, and
    // a canvas that fits isn't enlarged. The second one shrinks by 1280 / 2040, which turns 1040
    // into 652.5, cut to 652, and puts the top at (1024 - 652) / 2 = 186.
    const Case cases[] = {
        // 10 + 10 pixel rings make 1000 x 500 a 1040 x 540 canvas, which fits.
        {{1000, 500}, {1040, 540}, {120, 242}},
        // 2040 x 1040 is wider than the screen: 1280 x 652.
        {{2000, 1000}, {1280, 652}, {0, 186}},
    };
    for (const Case& c : cases) {
        engine::CaptionSettings s = noMark(engine::kBottomRight);
        s.inner = {1, 10, 0x00FF00};
        s.outer = {1, 10, 0x0000FF};
        const ScreenPicture shown =
            captionOnScreen(imaging::Image::rgb(c.picture.width, c.picture.height), s, nullptr, {1280, 1024});
        EXPECT_EQ(shown.image.width, c.shown.width) << c.picture.width;
        EXPECT_EQ(shown.image.height, c.shown.height) << c.picture.width;
        EXPECT_EQ(shown.rect.left, c.at.x) << c.picture.width;
        EXPECT_EQ(shown.rect.top, c.at.y) << c.picture.width;
        // The outer ring's colour (red) is at the picture's top-left corner.
        EXPECT_EQ(pixel(shown.image, 0, 0), (std::array<int, 3>{255, 0, 0}));
    }
    // Without a picture the result is an empty image, not a blank one of the screen's size.
    EXPECT_TRUE(captionOnScreen({}, noMark(0), nullptr, {1280, 1024}).image.empty());
}
