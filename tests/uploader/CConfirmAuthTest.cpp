/*
 * Checks a confirmation dialog in its two forms: one whose OK button runs an action, and one that
 * also polls a browser state and takes a typed code. In both, the action's bool decides between
 * Accepted and Rejected. The fixture for the second form owns the polled state, the action's
 * answer and the list of codes received, so a test steers the dialog by changing those members
 * while its event loop runs.
 */
#include "uploader/dialogs/CConfirmAuth.h"

#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CConfirmAuthTest, OkIsTheDefaultAndItsActionDecides) {
    for (const bool accepted : {true, false}) {
        CConfirmAuth dialog([&](platform::UserInterface&) { return accepted; });
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
        EXPECT_TRUE(ok->isDefault());
        QTimer::singleShot(0, &dialog, [ok] { ok->click(); });
        EXPECT_EQ(dialog.exec(), accepted ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(CConfirmAuthTest, MessagesOfTheActionAppearOverTheDialogWithPlainLineBreaks) {
    QString shownText;
    QWidget* shownParent = nullptr;
    CConfirmAuth dialog([&](platform::UserInterface& over) {
        // The timer must be started before showMessage, which does not return until the box is
        // closed. It then fires while the box is open, notes its text and parent, and accepts it
        // so that the action can go on to return false.
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shownText = box->text();
                shownParent = box->parentWidget();
                box->accept();
            }
        });
        over.showMessage("first\r\n second", "caption", platform::MessageButtons::Ok,
                         platform::MessageIcon::Error);
        return false;
    });
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    QTimer::singleShot(0, &dialog, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The carriage return goes, while the space that starts the second line stays.
    EXPECT_EQ(shownText, "first\n second");
    EXPECT_EQ(shownParent, &dialog);
}

// The OAuth form of the window: the code box, and the browser's return.
class CConfirmAuthCodeTest : public ::testing::Test {
protected:
    // Both callbacks capture the fixture, so changes to state_ and accepted_ made after this call
    // still reach the dialog.
    std::unique_ptr<CConfirmAuth> make() {
        return std::make_unique<CConfirmAuth>([this] { return state_; },
                                              [this](const std::string& code, platform::UserInterface&) {
                                                  codes_.push_back(code);
                                                  return accepted_;
                                              });
    }

    tessaport::BrowserReturn state_ = tessaport::BrowserReturn::Waiting;
    bool accepted_ = true;
    std::vector<std::string> codes_;
};

TEST_F(CConfirmAuthCodeTest, GoesOnByItselfOnceTheBrowserIsBack) {
    auto dialog = make();
    EXPECT_TRUE(dialog->HasCodeBox());
    // Three poll intervals pass with the state still Waiting, so the dialog also has to survive
    // polls that bring nothing.
    QTimer::singleShot(3 * CConfirmAuth::kPollMs, [this] { state_ = tessaport::BrowserReturn::Arrived; });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    // Exactly one entry: the arrival must not run the action a second time on a later poll.
    EXPECT_EQ(codes_, std::vector<std::string>{""});
}

TEST_F(CConfirmAuthCodeTest, OkWaitsForACodeAndSendsItTrimmed) {
    for (const bool accepted : {true, false}) {
        accepted_ = accepted;
        codes_.clear();
        auto dialog = make();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("code"));
        QTimer::singleShot(0, dialog.get(), [&] {
            EXPECT_FALSE(ok->isEnabled());
            // A click on a disabled button does nothing; had it run the action, codes_ would hold
            // an extra entry below.
            ok->click();
            code->setText(QStringLiteral("   "));
            EXPECT_FALSE(ok->isEnabled());
            code->setText(QStringLiteral(" 5a2b-c3d4 "));
            EXPECT_TRUE(ok->isEnabled());
            QTest::keyClick(code, Qt::Key_Return);
        });
        EXPECT_EQ(dialog->exec(), accepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(codes_, std::vector<std::string>{"5a2b-c3d4"});
    }
}

TEST_F(CConfirmAuthCodeTest, WhenTheBrowserIsNoLongerAwaitedTheCodeBoxIsLeft) {
    auto dialog = make();
    // Set before show(), so the first poll already meets it.
    state_ = tessaport::BrowserReturn::GaveUp;
    dialog->show();
    QTRY_COMPARE_WITH_TIMEOUT(
        dialog->StatusText(),
        QStringLiteral("Your browser did not come back: paste the code Flickr shows, then "
                       "click OK."),
        5000);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(codes_.empty());
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("status"));
    // A wrapped label needs more height as it gets narrower; this fails if the long message is cut
    // off.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    if (const char* folder = std::getenv("TESSAPORT_SHOTS_DIR"))
        dialog->grab().save(QString::fromUtf8(folder) + "/CConfirmAuth-gave-up.png");
}

} // namespace
