#include "uploader/dialogs/CConfirmAuth.h"

#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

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
    EXPECT_EQ(shownText, "first\n second");
    EXPECT_EQ(shownParent, &dialog);
}

} // namespace
