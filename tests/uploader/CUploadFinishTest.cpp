/*
 * Closes the finish dialog through each button and through reject(), and checks that only the go
 * button yields GoToFlickr.
 */
#include "uploader/dialogs/CUploadFinish.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tessaport::ClosingChoice;

TEST(CUploadFinishTest, GoToFlickrIsTheDefaultAndEveryOtherWayIsOk) {
    const struct {
        const char* button; ///< null: Escape
        ClosingChoice choice;
    } cases[] = {{"goButton", ClosingChoice::GoToFlickr},
                 {"okButton", ClosingChoice::Ok},
                 {nullptr, ClosingChoice::Ok}};
    for (const auto& c : cases) {
        CUploadFinish dialog;
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("goButton"))->isDefault());
        // The reference captures hold because exec() blocks until this has run, while dialog and c
        // are still in scope. QDialog answers Escape with reject(), so no key event is needed.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.button)
                dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            else
                dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(dialog.Choice(), c.choice) << (c.button ? c.button : "escape");
    }
}

} // namespace
