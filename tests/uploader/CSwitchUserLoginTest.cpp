/*
 * Runs the login prompt modally and checks that OK calls the supplied action once and accepts,
 * while Cancel rejects without calling it.
 */
#include "uploader/dialogs/CSwitchUserLogin.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(CSwitchUserLoginTest, OkRunsTheActionThenClosesWithOk) {
    int runs = 0;
    CSwitchUserLogin dialog([&] { ++runs; });
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    EXPECT_TRUE(ok->isDefault());
    // Queued, so the click lands inside exec(); clicked earlier, exec() would open the dialog
    // again and wait forever.
    QTimer::singleShot(0, &dialog, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(runs, 1);
}

TEST(CSwitchUserLoginTest, CancelClosesWithoutTheAction) {
    int runs = 0;
    CSwitchUserLogin dialog([&] { ++runs; });
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    QTimer::singleShot(0, &dialog, [cancel] { cancel->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(runs, 0);
}

} // namespace
