// Windows under a real window manager (run by run-with-window-manager.sh on
// a virtual X screen with openbox), where they get title bars and borders
// of the window manager's own: the crop window reopens frame to frame where
// "Crop" left it, again and again, always wholly on the screen, and every
// other window opens centred. The suite runs at scale 1 and at scale 2.

#include "EveryWindow.h"
#include "dialogs/crop/CFrameWndEx.h"
#include "platform/ui/ScriptedUserInterface.h"
#include "settings/SettingsFixture.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

// Frames in failure messages as x,y width x height.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

using testing_support::WindowContext;
using testing_support::WindowMaker;

namespace {

/// Waits until the window manager has framed `w` and the frame has kept
/// still for a while; returns the frame.
QRect settledFrame(QWidget& w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QRect last;
    int still = 0;
    for (int i = 0; i < 80 && still < 6; ++i) {
        QTest::qWait(25);
        // What the window system says now, not what the widget last heard.
        const QRect frame = w.windowHandle()->frameGeometry();
        const bool framed = !w.windowHandle()->frameMargins().isNull();
        still = framed && frame == last ? still + 1 : 0;
        last = frame;
    }
    EXPECT_FALSE(w.windowHandle()->frameMargins().isNull()) << "the window manager gave no frame";
    return last;
}

QRect storedPlace() {
    settings::CMyRegistry reg;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    if (!reg.openForReading())
        return {};
    reg.readNumber("CropPositionX", x);
    reg.readNumber("CropPositionY", y);
    reg.readNumber("CropWndWidth", width);
    reg.readNumber("CropWndHeight", height);
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

class UnderWindowManager : public testing_support::SettingsFixture {
protected:
    platform::ScriptedUserInterface ui;
    testing_support::NoWork processor;
    std::vector<std::string> pictures = testing_support::windowPictures(dir.str());
    QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    /// Opens the crop window, marks a rectangle and presses "Crop";
    /// returns the frame it had.
    QRect cropOnce(const std::function<void(CPreview&)>& before = {}) {
        CPreview w(pictures, ui);
        w.show();
        settledFrame(w);
        if (before) {
            before(w);
            settledFrame(w);
        }
        const QRect frame = w.windowHandle()->frameGeometry();
        QWidget* view = &w.view();
        const QPoint c = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, c - QPoint(30, 20));
        QTest::mouseMove(view, c + QPoint(30, 20));
        QTest::mouseRelease(view, Qt::LeftButton, {}, c + QPoint(30, 20));
        w.pressCrop();
        EXPECT_EQ(w.result(), QDialog::Accepted);
        return frame;
    }
    void expectReopensAsLeft(const QRect& first, const char* how) {
        SCOPED_TRACE(how);
        EXPECT_TRUE(available.contains(first)) << "first frame off the screen";
        EXPECT_EQ(storedPlace(), first) << "the stored values are the frame";
        for (int cycle = 1; cycle <= 4; ++cycle) {
            const QRect frame = cropOnce();
            EXPECT_EQ(frame, first) << "cycle " << cycle;
            EXPECT_EQ(storedPlace(), first) << "cycle " << cycle;
        }
    }
};

TEST_F(UnderWindowManager, CropWindowFirstOpensCentredThenWhereItWasLeft) {
    const QRect first = cropOnce();
    EXPECT_NEAR(first.center().x(), available.center().x(), 1);
    if (first.height() < available.height()) {
        EXPECT_NEAR(first.center().y(), available.center().y(), 1);
    }
    expectReopensAsLeft(first, "centred");
}

TEST_F(UnderWindowManager, CropWindowMovedAndResizedReopensThere) {
    // Moved and resized by the program as a user would by hand.
    const QSize size = (available.size() * 3 / 4).expandedTo(QSize(CPreview::kMinimumWidth + 40, 0));
    const QRect wanted(available.topLeft() + QPoint(16, 12),
                       size.boundedTo(available.size() - QSize(20, 20)));
    const QRect first = cropOnce([&](CPreview& w) {
        const QMargins m = w.windowHandle()->frameMargins();
        w.resize(wanted.size().shrunkBy(m));
        w.windowHandle()->setFramePosition(wanted.topLeft());
    });
    expectReopensAsLeft(first, "moved");
}

TEST_F(UnderWindowManager, CropWindowStoredLargerThanTheScreenOpensWhollyOnIt) {
    // As stored by a session on a larger screen or at a smaller scale.
    {
        settings::CMyRegistry reg;
        ASSERT_TRUE(reg.openForWriting());
        reg.writeNumber("CropPositionX", std::uint32_t{300});
        reg.writeNumber("CropPositionY", std::uint32_t{200});
        reg.writeNumber("CropWndWidth", std::uint32_t{2400});
        reg.writeNumber("CropWndHeight", std::uint32_t{1600});
    }
    const QRect first = cropOnce();
    EXPECT_TRUE(available.contains(first));
    EXPECT_GE(first.width(), available.width() - 2);
    EXPECT_GE(first.height(), available.height() - 2);
    expectReopensAsLeft(first, "from a larger screen");
}

class WindowsUnderWindowManager : public UnderWindowManager, public testing::WithParamInterface<WindowMaker> {
protected:
    void SetUp() override {
        // For screenshots with every text numbered.
        if (std::getenv("LUMETRA_SHOT_NUMBERED"))
            testing_support::useNumberedPack(dir.file("numbers.lang"), dir.str() + "/config/lumetra-pro");
    }
};

TEST_P(WindowsUnderWindowManager, OpenCentredWithTheirFrame) {
    QCursor::setPos(available.topLeft() + QPoint(40, 40));
    WindowContext context{ui, processor, pictures, nullptr};
    std::unique_ptr<QWidget> window = GetParam().make(context);
    window->show();
    const QRect frame = settledFrame(*window);
    EXPECT_TRUE(available.contains(frame)) << ::testing::PrintToString(frame);
    if (frame.width() < available.width()) {
        EXPECT_NEAR(frame.center().x(), available.center().x(), 1) << ::testing::PrintToString(frame);
    }
    if (frame.height() < available.height()) {
        EXPECT_NEAR(frame.center().y(), available.center().y(), 1) << ::testing::PrintToString(frame);
    }
    if (const char* folder = std::getenv("LUMETRA_GRAB_DIR")) {
        // The whole screen, title bar included, for looking at.
        const QString file = QStringLiteral("%1/%2-x%3.png")
                                 .arg(QString::fromLocal8Bit(folder), QString::fromLatin1(GetParam().name))
                                 .arg(window->devicePixelRatioF());
        window->screen()->grabWindow(0).save(file);
    }
    window->hide();
}

// The progress window starts its batch a moment after it shows and goes
// when the batch ends; its place is looked at on the offscreen screens.
std::vector<WindowMaker> windowsThatStay() {
    std::vector<WindowMaker> windows = testing_support::everyWindow();
    std::erase_if(windows, [](const WindowMaker& m) { return std::string(m.name) == "Progress"; });
    return windows;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsUnderWindowManager, testing::ValuesIn(windowsThatStay()),
                         testing_support::windowName);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
