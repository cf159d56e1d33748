/*
 * Checks the caption and count text of the upload error dialog, and which closing choice each of
 * its two buttons leaves behind.
 */
#include "uploader/dialogs/CUploadError.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using tessaport::ClosingChoice;

TEST(CUploadErrorTest, ShowsTheCountsUnderItsOwnCaption) {
    // Uploaded count first, then the total: 0 and 3 read as "0 of 3".
    CUploadError dialog(0, 3);
    EXPECT_EQ(dialog.windowTitle(), "Lumetra Pro - Upload to Flickr ");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("count"))->text(),
              "0 of 3 image files uploaded successfully");
}

TEST(CUploadErrorTest, GoToFlickrIsTheDefaultAndEveryOtherWayIsOk) {
    for (const auto& [name, choice] :
         {std::pair{"goButton", ClosingChoice::GoToFlickr}, std::pair{"okButton", ClosingChoice::Ok}}) {
        CUploadError dialog(2, 5);
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("goButton"))->isDefault());
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        QTimer::singleShot(0, &dialog, [button] { button->click(); });
        dialog.exec();
        // The answer is read from Choice() once exec() has returned; the result of exec() is
        // ignored.
        EXPECT_EQ(dialog.Choice(), choice) << name;
    }
}

} // namespace
