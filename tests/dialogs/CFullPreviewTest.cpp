/*
 * Opens the full-screen preview on generated pictures and checks its geometry, drawing,
 * navigation, closing and refresh. The window decodes a file, hands the decoded image and the
 * screen size to a callback, and shows what the callback composes, so tests can watch or replace
 * that middle step. Expected positions assume a screen of 1280 x 1024. A preview deletes itself
 * after closing, so the tests end with close() and leave the pointer alone afterwards.
 */
#include "dialogs/fullscreen/CFullPreview.h"

#include "TempDir.h"
#include "dialogs/preview/EffectViews.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class CFullPreviewTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    // Never shown; it serves as the owner whose screen the preview covers. As a member of the
    // fixture it outlives the windows opened in a test.
    QDialog owner;

    std::string picture(const char* name, int w, int h, QColor colour = Qt::red) {
        QImage img(w, h, QImage::Format_RGB888);
        img.fill(colour);
        const std::string path = dir.file(name);
        EXPECT_TRUE(img.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    /// A window in before mode: the picture as it is.
    CFullPreview* open(std::vector<std::string> files, std::size_t current = 0) {
        // No delete follows this new, because the window disposes of itself once closed. Callers
        // must close it and then drop the pointer.
        auto* preview = new CFullPreview(owner, CFullPreview::Mode::Before, std::move(files), current,
                                         [](const imaging::Image& decoded, imaging::Size screen) {
                                             return dialogs::preview::centredOnScreen(decoded, screen);
                                         });
        preview->open();
        return preview;
    }
    // Packs the rectangle into "left,top widthxheight", so that a table row can state it as one
    // string and a failure shows all four numbers.
    static std::string rect(const CFullPreview& p) {
        const imaging::Rect r = p.pictureRect();
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
};

} // namespace

TEST_F(CFullPreviewTest, CoversTheOwnersScreenWithoutAFrame) {
    // An assertion that stops the test: with another screen size, the numbers expected below would
    // mean nothing.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
    CFullPreview* preview = open({picture("a.png", 64, 48)});
    EXPECT_TRUE(preview->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(preview->isWindow());
    EXPECT_EQ(preview->geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(preview->screenSize(), (imaging::Size{1280, 1024}));
    preview->close();
}

TEST_F(CFullPreviewTest, PicturesAreFittedToTheScreenAndCentred) {
    struct Case {
        int w, h;
        const char* shown;
    };
    // A picture is shrunk to fit but not enlarged, then centred. For 4000 x 1000 the factor is
    // 1280 / 4000 = 0.32, giving a height of 320 and a top of (1024 - 320) / 2 = 352. For 640 x
    // 480 no scaling applies, and the margins are (1280 - 640) / 2 = 320 and (1024 - 480) / 2 =
    // 272.
    const Case cases[] = {
        {640, 480, "320,272 640x480"},  // smaller: kept at its size
        {4000, 1000, "0,352 1280x320"}, // wider: fitted to the width
        {1000, 2048, "390,0 500x1024"}, // taller: fitted to the height
        {2560, 2048, "0,0 1280x1024"},  // the screen's proportions
        {1280, 1024, "0,0 1280x1024"},
    };
    for (const Case& c : cases) {
        CFullPreview* preview = open({picture("p.png", c.w, c.h)});
        EXPECT_EQ(rect(*preview), c.shown) << c.w << "x" << c.h;
        // The composed image covers just the picture's rectangle and not the whole screen; the
        // black around it is added when the window is painted.
        EXPECT_EQ(preview->picture().size(),
                  QSize(preview->pictureRect().width(), preview->pictureRect().height()));
        preview->close();
    }
}

TEST_F(CFullPreviewTest, OutsideThePictureTheScreenIsBlack) {
    CFullPreview* preview = open({picture("p.png", 640, 480, Qt::green), dir.file("missing.png")});
    // The picture occupies columns 320 to 959, so (640, 512) lies inside it and column 319 is the
    // last black one on the left.
    const QImage shot = preview->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(640, 512), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(319, 512), QColor(Qt::black));

    // Moves to a file that was never written. The picture shown before must vanish, so the same
    // centre point that was green is now expected to be black.
    preview->showNext();
    EXPECT_TRUE(preview->pictureRect().empty()) << "an unreadable file shows nothing";
    EXPECT_EQ(preview->grab().toImage().pixelColor(640, 512), QColor(Qt::black));
    preview->close();
}

TEST_F(CFullPreviewTest, KeysAndTheWheelStepRoundThePictures) {
    const std::vector<std::string> files{picture("1.png", 40, 30), picture("2.png", 40, 30),
                                         picture("3.png", 40, 30)};
    CFullPreview* preview = open(files, 2);
    struct Step {
        const char* what;
        std::function<void(CFullPreview&)> act;
        std::size_t index;
    };
    // Returns a function that holds the key by value, since the parameter is gone by the time the
    // table's step is run.
    const auto key = [](Qt::Key k) { return [k](CFullPreview& p) { QTest::keyClick(&p, k); }; };
    const auto wheel = [](int delta) {
        return [delta](CFullPreview& p) {
            // The rotation travels in the angle delta, where 120 is one notch of a common wheel;
            // the pixel delta is left empty.
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&p, &event);
        };
    };
    // The steps form a chain from index 2, so a row's result depends on the row above it.
    // Backspace moves forward and Space moves back: from 2, Backspace wraps to 0, and Space then
    // wraps to 2 again. A negative wheel delta goes to the next picture, a positive one to the
    // previous.
    const Step steps[] = {
        {"Backspace from the last", key(Qt::Key_Backspace), 0},
        {"Space from the first", key(Qt::Key_Space), 2},
        {"Home", key(Qt::Key_Home), 0},
        {"End", key(Qt::Key_End), 2},
        {"Right", key(Qt::Key_Right), 0},
        {"Down", key(Qt::Key_Down), 1},
        {"Page Down", key(Qt::Key_PageDown), 2},
        {"Left", key(Qt::Key_Left), 1},
        {"Up", key(Qt::Key_Up), 0},
        {"Page Up", key(Qt::Key_PageUp), 2},
        {"wheel towards the user", wheel(-120), 0},
        {"wheel away", wheel(120), 2},
    };
    for (const Step& s : steps) {
        s.act(*preview);
        EXPECT_EQ(preview->currentIndex(), s.index) << s.what;
    }
    preview->close();
}

TEST_F(CFullPreviewTest, WithOnePictureNavigationDoesNothing) {
    CFullPreview* preview = open({picture("1.png", 40, 30)});
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End}) {
        QTest::keyClick(preview, k);
        // With one picture, wrapping would also end at 0, so visibility is checked as well: the
        // keys must not close the window.
        EXPECT_EQ(preview->currentIndex(), 0u);
        EXPECT_TRUE(preview->isVisible());
    }
    preview->close();
}

TEST_F(CFullPreviewTest, EscEnterAndDoubleClickClose) {
    const std::pair<const char*, std::function<void(QWidget*)>> closers[] = {
        {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"keypad Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter); }},
        {"double-click", [](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(100, 100)); }},
    };
    for (const auto& [what, close] : closers) {
        QPointer<CFullPreview> preview = open({picture("1.png", 40, 30)});
        close(preview);
        // Closing only schedules the deletion. Processing events may leave it pending outside an
        // event loop, so deferred deletions are then sent explicitly before the pointer is
        // expected to be null.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(preview) << what;
    }
}

TEST_F(CFullPreviewTest, RefreshComposesAgainWithoutDecodingAgain) {
    const std::string file = picture("1.png", 40, 30, Qt::red);
    // The callback captures this counter and the colour by reference. Changing fill later
    // therefore affects the next composition, and both variables must live until the preview is
    // closed.
    int calls = 0;
    QColor fill = Qt::blue;
    auto* preview = new CFullPreview(owner, CFullPreview::Mode::After, {file}, 0,
                                     [&](const imaging::Image& decoded, imaging::Size screen) {
                                         ++calls;
                                         imaging::Image copy = decoded;
                                         // Pixels are three bytes each, in the order red, green,
                                         // blue. Writing the bound as i + 2 < size keeps the last
                                         // access in range and is false at once for an empty
                                         // image, where size - 2 would wrap round.
                                         for (std::size_t i = 0; i + 2 < copy.pixels.size(); i += 3) {
                                             copy.pixels[i] = static_cast<std::uint8_t>(fill.red());
                                             copy.pixels[i + 1] = static_cast<std::uint8_t>(fill.green());
                                             copy.pixels[i + 2] = static_cast<std::uint8_t>(fill.blue());
                                         }
                                         return dialogs::preview::centredOnScreen(std::move(copy), screen);
                                     });
    preview->open();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(preview->picture().pixelColor(0, 0), QColor(Qt::blue));
    // The file is gone, yet a refresh still shows the picture decoded before.
    std::filesystem::remove(file);
    fill = Qt::yellow;
    preview->refresh();
    // Exactly one more composition, and no second decoding: with the file removed, reading it
    // again could not have produced the yellow picture checked next.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(preview->picture().pixelColor(0, 0), QColor(Qt::yellow));
    preview->close();
}
