/*
 * Drives the dialog through its real buttons and checks that the OK button runs the injected
 * action, whose bool becomes the dialog result. Since exec() blocks, each modal test first queues
 * its click with a zero timer, which fires once the dialog's event loop runs. The keyboard test
 * uses show() instead, so it can send keys directly and look at the dialog while it is still open.
 */
#include "uploader/dialogs/CAuthDlg.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QPushButton* button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

class CAuthDlgOkTest : public ::testing::TestWithParam<bool> {};

TEST_P(CAuthDlgOkTest, OkRunsTheActionWhichDecidesTheResult) {
    int runs = 0;
    CAuthDlg dialog([&](platform::UserInterface&) {
        ++runs;
        return GetParam();
    });
    QTimer::singleShot(0, &dialog, [&] { button(dialog, "okButton")->click(); });
    EXPECT_EQ(dialog.exec(), GetParam() ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Results, CAuthDlgOkTest, ::testing::Bool());

TEST(CAuthDlgTest, CancelClosesWithoutTheAction) {
    bool ran = false;
    CAuthDlg dialog([&](platform::UserInterface&) { return ran = true; });
    QTimer::singleShot(0, &dialog, [&] { button(dialog, "cancelButton")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(ran);
}

TEST(CAuthDlgTest, EnterDoesNothingEvenOnAFocusedButton) {
    bool ran = false;
    CAuthDlg dialog([&](platform::UserInterface&) { return ran = true; });
    dialog.show();
    for (const char* name : {"okButton", "cancelButton"}) {
        button(dialog, name)->setFocus();
        // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are
        // tried.
        QTest::keyClick(button(dialog, name), Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(button(dialog, "okButton")->isDefault());
}

} // namespace
