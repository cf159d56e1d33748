/*
 * Checks a dialog that waits, runs an injected connection check by itself and then closes. The
 * result of exec() only tells whether the dialog ran to its end; the answer of the check is read
 * from Connected(). Timings are compared with the dialog's own constants, so the tests follow when
 * those change.
 */
#include "uploader/dialogs/CConnectDlg.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CConnectDlgTest : public ::testing::TestWithParam<bool> {};

TEST_P(CConnectDlgTest, ChecksAfterTwoSecondsAndReportsTheResult) {
    const bool answer = GetParam();
    QElapsedTimer clock;
    qint64 checkedAfter = -1;
    QString textDuringCheck;
    // Filled in after construction, which is early enough because the check runs inside exec().
    CConnectDlg* self = nullptr;
    CConnectDlg dialog([&] {
        checkedAfter = clock.elapsed();
        textDuringCheck = self->findChild<QLabel*>(QStringLiteral("text"))->text();
        return answer;
    });
    self = &dialog;
    EXPECT_FALSE(dialog.Connected());
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The start value -1 makes this fail as well if the check never ran.
    EXPECT_GE(checkedAfter, CConnectDlg::kTimerDelayMs + CConnectDlg::kWaitMs);
    EXPECT_EQ(textDuringCheck, "Connecting with Flickr...");
    EXPECT_EQ(dialog.Connected(), answer);
}

INSTANTIATE_TEST_SUITE_P(Answers, CConnectDlgTest, ::testing::Bool());

TEST(CConnectDlgWindowTest, NoCaptionBarAndAboveOtherWindows) {
    CConnectDlg dialog([] { return true; });
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.windowTitle(), "Lumetra Pro - Upload to Flickr");
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Connecting with Flickr");
    EXPECT_TRUE(text->font().bold());
}

TEST(CConnectDlgWindowTest, EscapeBeforeTheTimerEndsAsNotConnected) {
    bool checked = false;
    CConnectDlg dialog([&] {
        checked = true;
        return true;
    });
    // At 100 ms the dialog is still waiting, so Escape ends it and the check must not run.
    QTimer::singleShot(100, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_LT(clock.elapsed(), CConnectDlg::kTimerDelayMs + CConnectDlg::kWaitMs);
    EXPECT_FALSE(checked);
    EXPECT_FALSE(dialog.Connected());
}

TEST(CConnectDlgWindowTest, EscapeOnceTheCheckIsUnderWayIsIgnored) {
    CConnectDlg dialog([] { return true; });
    // This Escape comes 300 ms after the first delay has passed, when the dialog may no longer be
    // dismissed.
    QTimer::singleShot(CConnectDlg::kTimerDelayMs + 300, &dialog,
                       [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Connected());
}

} // namespace
