/*
 * Checks that the failure dialog has OK as its default button and that clicking it ends exec()
 * with Accepted.
 */
#include "uploader/dialogs/CLoginFailedDlg.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(CLoginFailedDlgTest, OkCloses) {
    CLoginFailedDlg dialog;
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    EXPECT_TRUE(ok->isDefault());
    QTimer::singleShot(0, &dialog, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

} // namespace
