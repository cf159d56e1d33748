/*
 * Checks the title bar that TitleBar::install puts into a dialog: which buttons it has, how much
 * room it takes, and that it follows the dialog's size and caption. Most tests build a small
 * fixed-size dialog, install the bar and then compare the dialog's flags, margins and geometry
 * with what they were or should be. The last test takes the other way in, installIfNeeded, which
 * must leave the dialog untouched on the offscreen platform.
 */
#include "platform/ui/TitleBar.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using platform::TitleBar;

namespace {

// Qt::CustomizeWindowHint switches off Qt's default hints, so the window has just the buttons
// passed in. The fixed size constraint ties the dialog to its size hint, which lets a test compute
// the height it should have. The dialog owns the layout and the label.
std::unique_ptr<QDialog> fixedDialog(Qt::WindowFlags buttons) {
    auto dialog = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                                                         Qt::WindowTitleHint | buttons);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Some text of the dialog")));
    dialog->setWindowTitle(QStringLiteral("Caption"));
    return dialog;
}

TEST(TitleBarTest, OnlyTheButtonsTheFlagsName) {
    struct Case {
        Qt::WindowFlags flags;
        bool close;
        bool minimise;
    };
    // All four combinations of the two buttons, so that neither can appear because of the other.
    for (const Case& c : {Case{Qt::WindowCloseButtonHint, true, false},
                          Case{Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint, true, true},
                          Case{Qt::WindowMinimizeButtonHint, false, true}, Case{{}, false, false}}) {
        const auto dialog = fixedDialog(c.flags);
        const TitleBar* bar = TitleBar::install(*dialog);
        EXPECT_EQ(bar->closeButton() != nullptr, c.close) << c.flags;
        EXPECT_EQ(bar->minimizeButton() != nullptr, c.minimise) << c.flags;
        // Without a frame of the window system's, none of its buttons.
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint) << c.flags;
    }
}

TEST(TitleBarTest, MessageBoxesKeepTheirCloseButton) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Caption"), QStringLiteral("Text"),
                    QMessageBox::Ok);
    const TitleBar* bar = TitleBar::install(box);
    EXPECT_TRUE(bar->closeButton());
    EXPECT_FALSE(bar->minimizeButton());
}

TEST(TitleBarTest, MakesRoomAboveTheContentAndFollowsTheDialog) {
    const auto dialog = fixedDialog(Qt::WindowCloseButtonHint);
    // Layouts are worked out lazily; activating this one makes the size hint and margins valid
    // while the dialog is still hidden.
    dialog->layout()->activate();
    const QSize before = dialog->sizeHint();
    const int topBefore = dialog->layout()->contentsMargins().top();
    TitleBar* bar = TitleBar::install(*dialog);
    dialog->layout()->activate();
    dialog->adjustSize();
    // The top margin grows by the bar and a one-pixel border above it; the height grows by one
    // pixel more, for the border below. With a bar 30 high, a top margin of 9 becomes 40 and the
    // dialog gets 32 taller.
    EXPECT_EQ(dialog->layout()->contentsMargins().top(), topBefore + 1 + bar->height());
    EXPECT_EQ(dialog->height(), before.height() + 2 + bar->height());
    dialog->show();
    EXPECT_EQ(bar->geometry(), QRect(1, 1, dialog->width() - 2, bar->height()));
    EXPECT_GE(bar->height(), bar->fontMetrics().height());

    dialog->setWindowTitle(QStringLiteral("Another caption"));
    EXPECT_EQ(bar->title(), "Another caption");
}

// QDialog turns the closing of a visible window into a rejection, so the dialog has to be shown
// before the click. The click runs its handlers before it returns, and no event loop is needed.
TEST(TitleBarTest, CloseButtonClosesTheDialog) {
    const auto dialog = fixedDialog(Qt::WindowCloseButtonHint);
    TitleBar* bar = TitleBar::install(*dialog);
    dialog->show();
    bool rejected = false;
    QObject::connect(dialog.get(), &QDialog::rejected, [&] { rejected = true; });
    bar->closeButton()->click();
    EXPECT_TRUE(rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST(TitleBarTest, OnlyWhereQtWouldDrawTheBarItself) {
    // These tests run on the offscreen platform, where the window system
    // (none) draws nothing and Qt no title bar: the dialog stays as it is.
    EXPECT_FALSE(TitleBar::replacesQtDecoration());
    const auto dialog = fixedDialog(Qt::WindowCloseButtonHint);
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(TitleBar::installIfNeeded(*dialog), nullptr);
    EXPECT_EQ(dialog->windowFlags(), flags);
}

} // namespace
