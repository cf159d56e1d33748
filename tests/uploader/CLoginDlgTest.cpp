/*
 * Checks that each button of the sign-in dialog closes it with the right result and leaves the
 * right value in Choice(). Cancelling and changing the user both end in Rejected, so a caller has
 * to read Choice() to tell them apart.
 */
#include "uploader/dialogs/CLoginDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tessaport::LoginChoice;

struct ChoiceCase {
    const char* button;
    LoginChoice choice;
    int result;
};

class CLoginDlgTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CLoginDlgTest, EachButtonGivesItsChoice) {
    CLoginDlg dialog("ann");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("header"))->text(), "Signed in as ann");
    auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(GetParam().button));
    ASSERT_NE(button, nullptr);
    QTimer::singleShot(0, &dialog, [button] { button->click(); });
    EXPECT_EQ(dialog.exec(), GetParam().result);
    EXPECT_EQ(dialog.Choice(), GetParam().choice);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CLoginDlgTest,
    ::testing::Values(ChoiceCase{"startButton", LoginChoice::StartUpload, QDialog::Accepted},
                      ChoiceCase{"cancelButton", LoginChoice::Cancel, QDialog::Rejected},
                      ChoiceCase{"changeUserButton", LoginChoice::ChangeUser, QDialog::Rejected}));

TEST(CLoginDlgDefaultsTest, StartUploadIsTheDefaultAndEscapeCancels) {
    CLoginDlg dialog("");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("header"))->text(), "Signed in as ");
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->isDefault());
    // QDialog answers Escape by calling reject(), so this takes the same way out without needing
    // keyboard focus. Choice() must then report Cancel although no button was clicked.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    dialog.exec();
    EXPECT_EQ(dialog.Choice(), LoginChoice::Cancel);
}

} // namespace
