/*
 * Drives the resize options dialog through its widgets and checks what it shows and what it
 * stores. A test may seed the settings store through the fixture, then builds a dialog, which
 * reads the store at that moment, and finds widgets by object name to click, fill or type into.
 * accept() writes the choices back and reject() leaves the store alone, so the checks that follow
 * read the store again. Messages, beeps and folder picks go through a scripted user interface,
 * whose picker answers must be queued before Browse is pressed.
 */
#include "dialogs/resize/COptionsDlg.h"

#include "OptionsFixture.h"
#include "dialogs/widgets/CBrowseEditBox.h"
#include "dialogs/widgets/CEditBoxEx.h"
#include "engine/BatchJob.h"
#include "platform/ui/ScriptedUserInterface.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// In the order of the stored ResizeType: 1 is size640, 2 size800, 3 size1024, 4 sizeHandheld and 5
// sizeCustom.
const char* const kSizeRadios[] = {"size640", "size800", "size1024", "sizeHandheld", "sizeCustom"};
// In order, these stand for a stored JpegQuality of 25, 50, 75 and 100.
const char* const kQualityRadios[] = {"qualityLow", "qualityMedium", "qualityHigh", "qualityBest"};

class COptionsDlgTest : public testing_support::OptionsFixture {
protected:
    // Outlives the dialogs, which are locals of the tests. Messages and beeps add up over a test,
    // so a test that needs a clean record per dialog makes its own.
    platform::ScriptedUserInterface ui;

    // A missing name or a widget of another type is recorded as a failure and gives null without
    // stopping the test. Callers use the result at once, so the name has to exist in the dialog.
    template <class W> static W* child(const QDialog& dlg, const char* name) {
        W* w = dlg.findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QRadioButton* radio(const QDialog& dlg, const char* name) {
        return child<QRadioButton>(dlg, name);
    }
    static QCheckBox* check(const QDialog& dlg, const char* name) { return child<QCheckBox>(dlg, name); }
    // findChild() also matches derived classes, so this reaches the number boxes and the folder
    // box through their common base.
    static QLineEdit* box(const QDialog& dlg, const char* name) { return child<QLineEdit>(dlg, name); }

    /// Names of the checked radios among `names`.
    template <std::size_t N>
    static std::vector<std::string> checked(const QDialog& dlg, const char* const (&names)[N]) {
        // Returning names lets one comparison prove both which radio is on and that no other is.
        // An empty result means that no radio of the group is on.
        std::vector<std::string> on;
        for (const char* n : names)
            if (radio(dlg, n)->isChecked())
                on.emplace_back(n);
        return on;
    }
    // Takes the expected state instead of returning the current one, so that a group with mixed
    // states gives false for either value.
    static bool qualityRadiosEnabled(const QDialog& dlg, bool expected) {
        for (const char* n : kQualityRadios)
            if (radio(dlg, n)->isEnabled() != expected)
                return false;
        return true;
    }
};

} // namespace

TEST_F(COptionsDlgTest, FirstRunState) {
    COptionsDlg dlg(ui);
    // The dialog is not shown here; checked, enabled and text states can be read without that.
    EXPECT_TRUE(dlg.firstRun());
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Resize");
    EXPECT_EQ(checked(dlg, kSizeRadios), std::vector<std::string>{"size1024"});
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_TRUE(check(dlg, "keepAspect")->isChecked());
    EXPECT_TRUE(check(dlg, "doNotEnlarge")->isChecked());
    EXPECT_EQ(box(dlg, "customWidth")->text(), "");
    EXPECT_EQ(box(dlg, "customHeight")->text(), "");
    EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
    EXPECT_EQ(radio(dlg, "customFolder")->text(), "C&ustom folder ");
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_TRUE(box(dlg, "folderBox")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dlg, "browseButton")->isEnabled());
    EXPECT_TRUE(radio(dlg, "sameName")->isChecked());
    EXPECT_FALSE(check(dlg, "maxFileSize")->isChecked());
    EXPECT_EQ(box(dlg, "maxFileSizeKB")->text(), "512");
    EXPECT_FALSE(box(dlg, "maxFileSizeKB")->isEnabled());
    EXPECT_TRUE(qualityRadiosEnabled(dlg, true));
    EXPECT_FALSE(rootExists()) << "opening never writes";
}

TEST_F(COptionsDlgTest, RootWithoutResizeValuesLooksLikeAFirstRun) {
    // Registration or Help leave a settings root that holds "AppPath" only.
    storeText("AppPath", "/usr/share/lumetra-pro");
    COptionsDlg dlg(ui);
    // firstRun() goes by whether the settings root exists, not by whether it holds resize values.
    // The defaults therefore have to hold for missing values too.
    EXPECT_FALSE(dlg.firstRun());
    EXPECT_EQ(box(dlg, "customWidth")->text(), "") << "no size stored, so none shown";
    EXPECT_EQ(box(dlg, "customHeight")->text(), "");
    EXPECT_EQ(checked(dlg, kSizeRadios), std::vector<std::string>{"size1024"});
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
    EXPECT_TRUE(radio(dlg, "sameName")->isChecked());

    // The first dialog has already read its values, so a second one is needed to see this number.
    // The missing width then reads as 0.
    storeNumber("ResizeCustomHeight", 480);
    COptionsDlg again(ui);
    EXPECT_EQ(box(again, "customWidth")->text(), "0") << "one stored number shows both";
    EXPECT_EQ(box(again, "customHeight")->text(), "480");
}

TEST_F(COptionsDlgTest, StoredSizeSelectsItsRadio) {
    // 0 and 9 lie outside 1 to 5 and must leave the group without a choice. Falling back to
    // size1024 is for a missing value.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {1, {"size640"}},    {2, {"size800"}}, {3, {"size1024"}}, {4, {"sizeHandheld"}},
        {5, {"sizeCustom"}}, {0, {}},          {9, {}},
    };
    for (const auto& [type, radios] : cases) {
        storeNumber("ResizeType", static_cast<std::uint32_t>(type));
        COptionsDlg dlg(ui);
        EXPECT_EQ(checked(dlg, kSizeRadios), radios) << type;
    }
}

TEST_F(COptionsDlgTest, StoredQualitySelectsItsRadioAndOkKeepsOneWithout) {
    // 60 matches no radio. Confirming the dialog must then write 60 back, not a default, or
    // pressing OK would change a quality that the radios cannot show.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {25, {"qualityLow"}},
        {50, {"qualityMedium"}},
        {75, {"qualityHigh"}},
        {100, {"qualityBest"}},
        {60, {}},
    };
    for (const auto& [quality, radios] : cases) {
        storeNumber("JpegQuality", static_cast<std::uint32_t>(quality));
        COptionsDlg dlg(ui);
        EXPECT_EQ(checked(dlg, kQualityRadios), radios) << quality;
        dlg.accept();
        EXPECT_EQ(number("JpegQuality"), quality);
    }
}

TEST_F(COptionsDlgTest, StoredValuesAreShown) {
    storeNumber("ResizeType", 5);
    storeNumber("ResizeCustomWidth", 800);
    // A stored 0 is shown as "0", unlike a missing size, which leaves the box empty.
    storeNumber("ResizeCustomHeight", 0);
    storeNumber("ResizeKeepAspect", 0);
    storeNumber("ResizeDoNotEnlarge", 1);
    // Selects sameAsSource, which blanks and greys the folder box although a CustomPath is stored
    // below.
    storeNumber("Overwrite", 1);
    storeNumber("FileName", 1);
    storeNumber("ResizeMaxFileSize", 1);
    storeNumber("MaxFileSize", 300);
    storeText("CustomPath", "/srv/out");
    COptionsDlg dlg(ui);
    EXPECT_FALSE(dlg.firstRun());
    EXPECT_EQ(box(dlg, "customWidth")->text(), "800");
    EXPECT_EQ(box(dlg, "customHeight")->text(), "0");
    EXPECT_FALSE(check(dlg, "keepAspect")->isChecked());
    EXPECT_TRUE(check(dlg, "doNotEnlarge")->isChecked());
    EXPECT_TRUE(radio(dlg, "sameAsSource")->isChecked());
    EXPECT_EQ(box(dlg, "folderBox")->text(), "");
    EXPECT_FALSE(box(dlg, "folderBox")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dlg, "browseButton")->isEnabled());
    EXPECT_TRUE(radio(dlg, "newName")->isChecked());
    EXPECT_TRUE(check(dlg, "maxFileSize")->isChecked());
    EXPECT_TRUE(box(dlg, "maxFileSizeKB")->isEnabled());
    EXPECT_EQ(box(dlg, "maxFileSizeKB")->text(), "300");
    EXPECT_TRUE(qualityRadiosEnabled(dlg, false));

    // The path was kept while the box was blank, so switching back needs no new pick.
    radio(dlg, "customFolder")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/out") << "a folder other than the default shows in full";
}

TEST_F(COptionsDlgTest, EnablingRulesFollowTheClicks) {
    storeText("CustomPath", "/srv/out");
    COptionsDlg dlg(ui);
    struct Step {
        const char* click;
        bool folderEnabled;
        QString folderText;
        bool limitOn;
    };
    // The steps run on one dialog, so an expectation includes what earlier clicks left: the fourth
    // step greys the folder box while the limit stays on. maxFileSize is a check box, so its
    // second click turns the limit off.
    const Step steps[] = {
        {"sameAsSource", false, "", false},      {"customFolder", true, "/srv/out", false},
        {"maxFileSize", true, "/srv/out", true}, {"sameAsSource", false, "", true},
        {"maxFileSize", false, "", false},       {"customFolder", true, "/srv/out", false},
    };
    for (const Step& s : steps) {
        // Radios and check boxes share this base class, so one lookup serves both.
        child<QAbstractButton>(dlg, s.click)->click();
        EXPECT_EQ(box(dlg, "folderBox")->isEnabled(), s.folderEnabled) << s.click;
        EXPECT_EQ(child<QPushButton>(dlg, "browseButton")->isEnabled(), s.folderEnabled) << s.click;
        EXPECT_EQ(box(dlg, "folderBox")->text(), s.folderText) << s.click;
        EXPECT_EQ(box(dlg, "maxFileSizeKB")->isEnabled(), s.limitOn) << s.click;
        EXPECT_TRUE(qualityRadiosEnabled(dlg, !s.limitOn)) << s.click;
    }
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"})
        << "greying keeps the choice";
}

TEST_F(COptionsDlgTest, TypingACustomSizeSelectsCustom) {
    for (const char* name : {"customWidth", "customHeight"}) {
        // A fresh dialog per box: once typing a width has selected sizeCustom, the height box
        // could no longer prove that it does the same.
        COptionsDlg dlg(ui);
        // Qt sends textEdited for key presses but not for setText(). The typed "0" lands behind
        // this "5", giving "50".
        box(dlg, name)->setText("5");
        EXPECT_FALSE(radio(dlg, "sizeCustom")->isChecked()) << "filling the box is not typing";
        box(dlg, name)->setFocus();
        QTest::keyClicks(box(dlg, name), "0");
        EXPECT_TRUE(radio(dlg, "sizeCustom")->isChecked()) << name;
        EXPECT_EQ(box(dlg, name)->text(), "50");
    }
}

TEST_F(COptionsDlgTest, NumberBoxesTakeDigitsOnly) {
    COptionsDlg dlg(ui);
    for (const char* name : {"customWidth", "customHeight", "maxFileSizeKB"}) {
        auto* b = dlg.findChild<CEditBoxEx*>(name);
        ASSERT_TRUE(b) << name;
        // maxFileSizeKB starts disabled because the limit is off, and a disabled box takes no
        // keys.
        b->setEnabled(true);
        b->setText("1");
        b->setFocus();
        QTest::keyClicks(b, "a2");
        EXPECT_EQ(b->text(), "12") << name;
    }
    // One refused "a" in each of three boxes; the accepted "2" makes no beep.
    EXPECT_EQ(ui.beeps, 3);
    EXPECT_EQ(dlg.findChild<CEditBoxEx*>("customWidth")->controlId(), 213);
    EXPECT_EQ(dlg.findChild<CEditBoxEx*>("customHeight")->controlId(), 214);
    EXPECT_EQ(dlg.findChild<CEditBoxEx*>("maxFileSizeKB")->controlId(), 438);
}

TEST_F(COptionsDlgTest, InvalidCustomSizeIsRefusedWithAMessage) {
    struct Case {
        const char* size;
        QString width;
        QString height;
        bool refused;
    };
    // The refused cases must come first: their rootExists() check needs a store that nothing has
    // written yet, and the first accepted case creates it. "0800" passes despite its leading zero,
    // and 1 x 1 is accepted. With the other sizes the boxes are not checked, so "" and "0" do no
    // harm.
    const Case cases[] = {
        {"sizeCustom", "800", "", true}, {"sizeCustom", "", "600", true},
        {"sizeCustom", "0", "0", true},  {"sizeCustom", "0800", "600", false},
        {"sizeCustom", "1", "1", false}, {"size800", "", "", false},
        {"size640", "0", "", false},     {"sizeHandheld", "", "0", false},
    };
    for (const Case& c : cases) {
        platform::ScriptedUserInterface localUi;
        COptionsDlg dlg(localUi);
        // Shown so that isVisible() can tell a refused accept() from one that closed the dialog.
        dlg.show();
        radio(dlg, c.size)->click();
        box(dlg, "customWidth")->setText(c.width);
        box(dlg, "customHeight")->setText(c.height);
        dlg.accept();
        const std::string what =
            std::string(c.size) + " " + c.width.toStdString() + "x" + c.height.toStdString();
        if (c.refused) {
            EXPECT_TRUE(dlg.isVisible()) << what;
            EXPECT_EQ(localUi.messageTexts(),
                      std::vector<std::string>{"Custom dimensions must be valid numbers greater than 0"})
                << what;
            EXPECT_FALSE(rootExists()) << what << ": nothing stored";
        } else {
            EXPECT_FALSE(dlg.isVisible()) << what;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << what;
            EXPECT_TRUE(localUi.messages.empty()) << what;
        }
    }
}

TEST_F(COptionsDlgTest, OkStoresExactlyTheResizeValues) {
    COptionsDlg dlg(ui);
    radio(dlg, "sizeCustom")->click();
    box(dlg, "customWidth")->setText("1600");
    box(dlg, "customHeight")->setText("1200");
    // Starts checked, so this click turns it off and ResizeKeepAspect is stored as 0.
    check(dlg, "keepAspect")->click();
    // Has to come before the size limit is turned on: the limit greys the quality radios, and
    // click() does nothing on a disabled button.
    radio(dlg, "qualityBest")->click();
    check(dlg, "maxFileSize")->click();
    box(dlg, "maxFileSizeKB")->setText("200");
    radio(dlg, "newName")->click();
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    const std::pair<const char*, std::int64_t> numbers[] = {
        {"ResizeType", 5},
        {"ResizeCustomWidth", 1600},
        {"ResizeCustomHeight", 1200},
        {"ResizeKeepAspect", 0},
        {"ResizeDoNotEnlarge", 1},
        {"Overwrite", 0},
        {"JpegQuality", 100},
        {"FileName", 1},
        {"ResizeMaxFileSize", 1},
        {"MaxFileSize", 200},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(text("CustomPath"), defaultFolder());
    // Comparing the full list of names also catches a value stored in excess, which the loop above
    // cannot see.
    EXPECT_EQ(storedNames(), sorted({"ResizeType", "ResizeCustomWidth", "ResizeCustomHeight",
                                     "ResizeKeepAspect", "ResizeDoNotEnlarge", "Overwrite", "JpegQuality",
                                     "FileName", "ResizeMaxFileSize", "MaxFileSize", "CustomPath"}));

    engine::BatchJob job;
    // The job must get the same choices as the store, with the folder as a full path and not as
    // the short name in the box.
    dlg.options().applyTo(job);
    EXPECT_EQ(job.resizeType, 5);
    EXPECT_EQ(job.customWidth, 1600);
    EXPECT_EQ(job.jpegQuality, 100);
    EXPECT_EQ(job.maxFileSizeOn, 1);
    EXPECT_EQ(job.maxFileSizeKB, 200);
    EXPECT_EQ(job.customFolder, defaultFolder());
}

// Greyed radios still hold a choice, and OK has to read which one is checked, whether it is
// enabled or not.
TEST_F(COptionsDlgTest, QualityIsStoredFromTheGreyedRadios) {
    storeNumber("ResizeMaxFileSize", 1);
    storeNumber("JpegQuality", 50);
    COptionsDlg dlg(ui);
    EXPECT_TRUE(qualityRadiosEnabled(dlg, false));
    box(dlg, "maxFileSizeKB")->setText("");
    dlg.accept();
    EXPECT_EQ(number("JpegQuality"), 50);
    EXPECT_EQ(number("MaxFileSize"), 0) << "an empty size reads as 0";
}

TEST_F(COptionsDlgTest, CancelStoresNothing) {
    {
        COptionsDlg dlg(ui);
        radio(dlg, "size640")->click();
        dlg.reject();
        EXPECT_FALSE(rootExists());
    }
    // Now from an existing root, where a write on cancel would add names or turn ResizeType from 2
    // into 4.
    storeNumber("ResizeType", 2);
    {
        COptionsDlg dlg(ui);
        radio(dlg, "sizeHandheld")->click();
        radio(dlg, "sameAsSource")->click();
        dlg.reject();
    }
    EXPECT_EQ(storedNames(), std::vector<std::string>{"ResizeType"});
    EXPECT_EQ(number("ResizeType"), 2);
}

TEST_F(COptionsDlgTest, SameAsSourceStoresNoFolderAndCustomFolderBringsTheDefaultBack) {
    {
        COptionsDlg dlg(ui);
        radio(dlg, "sameAsSource")->click();
        dlg.accept();
        EXPECT_EQ(dlg.options().output.customFolder, "");
    }
    EXPECT_EQ(number("Overwrite"), 1);
    EXPECT_EQ(text("CustomPath"), "");
    // Opens on an empty CustomPath, so choosing the custom folder has no stored path to return to
    // and must offer the default one.
    COptionsDlg dlg(ui);
    EXPECT_TRUE(radio(dlg, "sameAsSource")->isChecked());
    radio(dlg, "customFolder")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    dlg.accept();
    EXPECT_EQ(number("Overwrite"), 0);
    EXPECT_EQ(text("CustomPath"), defaultFolder());
}

TEST_F(COptionsDlgTest, BrowseSetsTheFolderAndACancelledPickerLeavesIt) {
    COptionsDlg dlg(ui);
    // Answers are used in the order they are queued, one per pick; nullopt is a cancelled picker.
    ui.folderAnswers.push_back(std::nullopt);
    child<QPushButton>(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_EQ(dlg.options().output.customFolder, defaultFolder());

    // The trailing slash is dropped from what the box shows.
    ui.folderAnswers.push_back("/srv/picked/");
    child<QPushButton>(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/picked");
    EXPECT_EQ(ui.pickerTitles, (std::vector<std::string>{"Pick a Directory", "Pick a Directory"}));

    ui.folderAnswers.push_back(defaultFolder());
    dlg.pressBrowse();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro")
        << "the default folder shows by its short name";
    ui.folderAnswers.push_back("/srv/picked");
    dlg.pressBrowse();
    dlg.accept();
    EXPECT_EQ(text("CustomPath"), "/srv/picked");
}

TEST_F(COptionsDlgTest, FolderBoxIgnoresTyping) {
    COptionsDlg dlg(ui);
    auto* folder = dlg.findChild<CBrowseEditBox*>("folderBox");
    ASSERT_TRUE(folder);
    folder->setFocus();
    // Letters would lengthen the text and Backspace would shorten it, so both ways of editing are
    // tried.
    QTest::keyClicks(folder, "xyz");
    QTest::keyClick(folder, Qt::Key_Backspace);
    EXPECT_EQ(folder->text(), "Pictures/Lumetra Pro");
    dlg.accept();
    EXPECT_EQ(text("CustomPath"), defaultFolder());
}

TEST_F(COptionsDlgTest, UnwritableSettingsStillConfirmSilently) {
    // The failed write must neither keep the dialog open nor raise a message. The choice is then
    // checked on options(), since the store cannot hold it.
    blockStore();
    COptionsDlg dlg(ui);
    radio(dlg, "size800")->click();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg.options().resizeType, 2) << "the batch still runs with the choices made";
}

TEST_F(COptionsDlgTest, ResizeIsTheDefaultButton) {
    COptionsDlg dlg(ui);
    QPushButton* resize = nullptr;
    // Looked up by its label, in which "&" marks the shortcut letter. Without a match the pointer
    // stays null and the assertion below ends the test before it is used.
    for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->text() == "Resi&ze")
            resize = b;
    ASSERT_TRUE(resize);
    EXPECT_TRUE(resize->isDefault());
    dlg.show();
    radio(dlg, "size640")->click();
    // Focus sits on a radio to show that Return need not be pressed on the button itself: the
    // dialog presses its default button. The stored 1 is size640.
    radio(dlg, "size640")->setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(number("ResizeType"), 1);
}
