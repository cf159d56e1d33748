// The conventions every window of tessaport follows, checked on each one:
// caption, icon, bold header, texts in full and unclipped. With
// $TESSAPORT_SHOTS_DIR set, each window is also saved there as a PNG.

#include "uploader/dialogs/UploaderDialog.h"

#include "platform/ui/TitleBar.h"
#include "uploader/CPhotoUploader.h"
#include "uploader/Config.h"
#include "uploader/dialogs/CAuthDlg.h"
#include "uploader/dialogs/CConfirmAuth.h"
#include "uploader/dialogs/CConnectDlg.h"
#include "uploader/dialogs/CLoginDlg.h"
#include "uploader/dialogs/CLoginFailedDlg.h"
#include "uploader/dialogs/CSkyloftDlg.h"
#include "uploader/dialogs/CSwitchUser.h"
#include "uploader/dialogs/CSwitchUserLogin.h"
#include "uploader/dialogs/CUploadError.h"
#include "uploader/dialogs/CUploadFinish.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row of expectations per window, filled by aggregate initialisation in member order. A row
// that stops after the red flag gets the default empty titleButtons, that is, a title bar with
// close alone; a new field therefore belongs at the end and needs a default, or the existing rows
// shift.
struct DialogCase {
    const char* name;
    // A factory rather than a finished dialog: the table is built when the tests are registered,
    // while a widget needs a running QApplication. Each test also gets a fresh window that it owns
    // and destroys.
    std::function<std::unique_ptr<QDialog>()> make;
    const char* caption;
    // Compared whole and in order, so a label added to a dialog needs an entry here too.
    std::vector<std::string> texts; ///< header first, as the labels show them
    std::vector<std::string> buttons;
    // Holds for all text labels of the window, in both directions: true wants each one pure red,
    // false wants none of them so.
    bool red;
    /// The title bar's buttons besides close: "" or "minimise"; null for a
    /// window without title bar.
    const char* titleButtons = "";
};

// An engine with nothing to upload: the upload window opens without a
// worker ever touching the network.
CPhotoUploader& idleEngine() {
    // Both objects are function statics because the dialog is given a reference to the engine,
    // which has to outlive it. The config is declared first and so is destroyed after the engine.
    // The same engine serves each test that opens the upload window.
    static tessaport::Config config;
    static CPhotoUploader engine(config, {});
    return engine;
}

const char* kCaption = "Lumetra Pro - Upload to Flickr";

// Texts are matched character for character, including line breaks and blanks at the end, as in
// "Start Upload " or the caption of CUploadError. Their order is the one in which findChildren
// walks the child objects, so creating labels or buttons in another order inside a dialog changes
// the result.
std::vector<DialogCase> cases() {
    return {
        {"CConnectDlg",
         [] { return std::make_unique<CConnectDlg>([] { return true; }); },
         kCaption,
         {"Connecting with Flickr"},
         {},
         false,
         nullptr},
        {"CLoginFailedDlg",
         [] { return std::make_unique<CLoginFailedDlg>(); },
         kCaption,
         {"Failed connecting to Flickr!",
          "Tips:\na) make sure your internet connection is working properly.\nb) check firewall settings and "
          "give permission to Lumetra Pro.\nc) try to visit Flickr in a web browser to see if it works."},
         {"OK"},
         false},
        {"CAuthDlg",
         [] { return std::make_unique<CAuthDlg>([](platform::UserInterface&) { return true; }); },
         kCaption,
         {"Lumetra Pro needs permission\n to connect to your Flickr account.",
          "The permission is granted on the Flickr web site.\nClick OK to visit Flickr, then come back to "
          "continue."},
         {"OK", "Cancel"},
         true},
        {"CConfirmAuth",
         [] { return std::make_unique<CConfirmAuth>([](platform::UserInterface&) { return true; }); },
         kCaption,
         {"If you allowed Lumetra Pro access\nto your Flickr account, you can now\n click OK to confirm that "
          "and "
          "continue."},
         {"OK", "Cancel"},
         false},
        {"CConfirmAuthWithCode",
         [] {
             // The constructor with two callbacks builds the same class with a field for a pasted
             // code. The row needs a name of its own, since the name becomes part of the test name
             // and of the picture's file name.
             return std::make_unique<CConfirmAuth>(
                 [] { return tessaport::BrowserReturn::Waiting; },
                 [](const std::string&, platform::UserInterface&) { return true; });
         },
         kCaption,
         {"If you allowed Lumetra Pro access\nto your Flickr account, you can now\n click OK to confirm that "
          "and continue.",
          "If your browser cannot come back to Lumetra Pro, paste the code Flickr shows:",
          "Waiting for Flickr's answer in your browser..."},
         {"OK", "Cancel"},
         false},
        {"CLoginDlg",
         [] { return std::make_unique<CLoginDlg>("Ann Example"); },
         kCaption,
         {"Signed in as Ann Example", "Ready to upload images."},
         {"Start Upload ", "Cancel", "Change User "},
         false},
        {"CSwitchUserLogin",
         [] { return std::make_unique<CSwitchUserLogin>([] {}); },
         kCaption,
         {"NOTE: to change user you have to sign in\nas a different user on the Flickr web site.\n\n",
          "Click OK to visit Flickr, then come back to continue."},
         {"OK", "Cancel"},
         true},
        {"CSwitchUser",
         [] { return std::make_unique<CSwitchUser>(); },
         kCaption,
         {"If you've signed in as a different user \non the Flickr web site, you can now\nclick OK to "
          "confirm "
          "that and continue."},
         {"OK", "Cancel"},
         false},
        {"CUploadFinish",
         [] { return std::make_unique<CUploadFinish>(); },
         kCaption,
         {"Finished uploading images.",
          "You can now visit the Flickr web site\n to add titles, descriptions, "
          "tags..."},
         {"Go to Flickr", "OK"},
         false},
        {"CUploadError",
         [] { return std::make_unique<CUploadError>(2, 5); },
         "Lumetra Pro - Upload to Flickr ",
         {"Lost connection with Flickr during upload!", "2 of 5 image files uploaded successfully",
          "You can now try to access the Flickr web site \n to check uploaded images."},
         {"Go to Flickr", "OK"},
         false},
        {"CSkyloftDlg",
         [] { return std::make_unique<CSkyloftDlg>(idleEngine()); },
         kCaption,
         {"Uploading image file:", "Total bytes to send: 0.00 MB", "Completed:"},
         {"Cancel"},
         false,
         "minimise"},
    };
}

class UploaderDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(UploaderDialogTest, FollowsTheConventions) {
    const DialogCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.make();
    // Laid out as on screen but never shown, so that nothing starts (no
    // timer, no upload worker).
    dialog->ensurePolished();
    // A window that is never shown gets no layout pass by itself. Without these two calls the
    // labels would keep their initial geometry and the size checks below would measure nothing
    // useful.
    dialog->layout()->activate();
    dialog->adjustSize();

    EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
    EXPECT_FALSE(dialog->windowIcon().isNull());

    std::vector<std::string> texts;
    std::vector<QLabel*> labels;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // Labels that carry a picture are skipped, as they have no text to compare. isHidden() is
        // asked instead of isVisible(), because in a window that was never shown isVisible() is
        // false for every child.
        if (label->pixmap().isNull() && !label->isHidden()) {
            labels.push_back(label);
            texts.push_back(label->text().toStdString());
        }
    }
    EXPECT_EQ(texts, c.texts);
    // Stops here when no label was found, since front() on an empty vector is undefined.
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels.front()->font().bold()) << "header of " << c.name;
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_FALSE(labels[i]->font().bold()) << labels[i]->text().toStdString();
    for (QLabel* label : labels) {
        // Nothing clipped: every label has at least the room it asks for.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        const QColor colour = label->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour == QColor(255, 0, 0), c.red) << label->text().toStdString();
    }

    std::vector<std::string> buttons;
    // Unlike the labels, buttons are not filtered by visibility, so a hidden one would have to be
    // listed as well.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        buttons.push_back(button->text().toStdString());
    EXPECT_EQ(buttons, c.buttons);

    if (const char* folder = std::getenv("TESSAPORT_SHOTS_DIR")) {
        // grab() renders the widget without showing it. save() creates no folders, so a missing
        // one fails the test; the CAuthDlg row ends up as CAuthDlg.png.
        EXPECT_TRUE(dialog->grab().save(QString::fromUtf8(folder) + "/" + c.name + ".png"));
    }
}

// The title bar shows close (and minimise where the window may be
// minimised), never maximise: the windows are fixed in size. Where Qt would
// draw the bar itself and ignore these flags, the dialog's own bar follows
// them.
TEST_P(UploaderDialogTest, TitleBarButtons) {
    const DialogCase& c = GetParam();
    std::unique_ptr<QDialog> dialog = c.make();
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Returning here also keeps the null pointer away from the std::string built below, which must
    // not be given one.
    if (!c.titleButtons) {
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        return;
    }
    const bool minimise = std::string(c.titleButtons) == "minimise";
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Checked both ways: the hint has to be present for "minimise" and absent for the empty text.
    EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), minimise);
    // Not the session for it here: nothing is changed.
    EXPECT_EQ(dialog->findChild<platform::TitleBar*>(), nullptr);

    // Installed by hand so that the drawn bar can be compared with the same window flags: it has a
    // minimise button exactly when the hint is set, and a null pointer stands for none.
    const platform::TitleBar* bar = platform::TitleBar::install(*dialog);
    ASSERT_TRUE(bar->closeButton());
    EXPECT_EQ(bar->minimizeButton() != nullptr, minimise);
    EXPECT_EQ(bar->title().toStdString(), c.caption);
}

// Each row runs through both tests, under names such as
// Dialogs/UploaderDialogTest.TitleBarButtons/CAuthDlg. GoogleTest requires these suffixes to be
// unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Dialogs, UploaderDialogTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
