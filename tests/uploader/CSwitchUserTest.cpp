/*
 * Runs a fresh dialog for each of its two buttons and checks that OK, the default, accepts and
 * Cancel rejects.
 */
#include "uploader/dialogs/CSwitchUser.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(CSwitchUserTest, OkAndCancel) {
    for (const auto& [name, result] :
         {std::pair{"okButton", int(QDialog::Accepted)}, std::pair{"cancelButton", int(QDialog::Rejected)}}) {
        CSwitchUser dialog;
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->isDefault());
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        // The click has to wait for the event loop that exec() starts.
        QTimer::singleShot(0, &dialog, [button] { button->click(); });
        EXPECT_EQ(dialog.exec(), result) << name;
    }
}

} // namespace
