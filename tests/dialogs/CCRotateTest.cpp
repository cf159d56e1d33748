/*
 * Drives the rotate dialog through its own controls and compares three views of one choice: what
 * the controls show, what options() passes to a job, and what accept() leaves in the settings
 * store. A test that needs stored values writes them before it constructs the dialog, because the
 * controls are checked as soon as the dialog exists. Folder picker answers are likewise queued in
 * the fixture's ui before the click that uses them up.
 */
#include "dialogs/rotate/CCRotate.h"

#include "DialogFixture.h"
#include "dialogs/widgets/CBrowseEditBox.h"
#include "engine/BatchJob.h"

#include <QTest>

using testing_support::kQualityRadios;

namespace {

// Object names of the angle radios. checked() returns the names of the ticked ones, so an empty
// result means an angle without a radio.
const std::initializer_list<const char*> kAngleRadios = {"angleExif", "angleClockwise",
                                                         "angleCounterClockwise", "angle180"};

class CCRotateTest : public testing_support::DialogFixture {};

} // namespace

// The check that nothing is written has to stand before accept(), which creates the stored values.
TEST_F(CCRotateTest, FirstRunStateAndWhatItsOkStores) {
    CCRotate dlg(ui);
    EXPECT_TRUE(dlg.firstRun());
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Rotate");
    EXPECT_EQ(checked(dlg, kAngleRadios), std::vector<std::string>{"angleExif"});
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_FALSE(check(dlg, "lossless")->isChecked());
    EXPECT_TRUE(allEnabled(dlg, kQualityRadios, true));
    EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, true));
    EXPECT_TRUE(radio(dlg, "sameName")->isChecked());
    EXPECT_FALSE(rootExists()) << "opening never writes";

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Comparing the complete list of names also catches a surplus value, which the checks by name
    // below would miss.
    EXPECT_EQ(storedNames(), sorted({"RotateAngle", "JpegQuality", "RotateCustomFolder", "FileName",
                                     "Overwrite", "RotateLossless", "CustomPath"}));
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"RotateAngle", 0}, {"JpegQuality", 75}, {"RotateCustomFolder", 1},
        {"FileName", 0},    {"Overwrite", 0},    {"RotateLossless", 0},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(text("CustomPath"), defaultFolder());
}

// An angle without a radio leaves all four unticked and must survive OK unchanged: 270 stays 270
// and is not turned into the equivalent -90. A dialog that fell back to some radio would silently
// change the user's setting.
TEST_F(CCRotateTest, StoredAngleSelectsItsRadioAndOkKeepsOneWithout) {
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"angleExif"}},
        {90, {"angleClockwise"}},
        {-90, {"angleCounterClockwise"}},
        {180, {"angle180"}},
        {45, {}},
        {270, {}},
    };
    for (const auto& [angle, radios] : cases) {
        // The store takes an unsigned 32-bit number, so -90 goes in as 4294967206 and has to be
        // read back as -90.
        storeNumber("RotateAngle", static_cast<std::uint32_t>(angle));
        CCRotate dlg(ui);
        EXPECT_EQ(checked(dlg, kAngleRadios), radios) << angle;
        dlg.accept();
        EXPECT_EQ(number("RotateAngle"), angle);
        engine::BatchJob job;
        dlg.options().applyTo(job);
        EXPECT_EQ(job.rotateAngle, angle);
    }
}

// Overwrite 1 selects the source folder and empties the folder box, but the stored path is only
// hidden, not lost. Likewise the quality 60, which matches no radio, must pass through OK without
// being rounded to one that has a radio.
TEST_F(CCRotateTest, StoredValuesAreShown) {
    storeNumber("Overwrite", 1);
    storeNumber("FileName", 1);
    storeNumber("RotateLossless", 1);
    storeNumber("JpegQuality", 60);
    storeText("CustomPath", "/srv/out");
    CCRotate dlg(ui);
    EXPECT_FALSE(dlg.firstRun());
    EXPECT_TRUE(radio(dlg, "sameAsSource")->isChecked());
    EXPECT_EQ(box(dlg, "folderBox")->text(), "");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, false));
    EXPECT_TRUE(radio(dlg, "newName")->isChecked());
    EXPECT_TRUE(check(dlg, "lossless")->isChecked());
    EXPECT_TRUE(allEnabled(dlg, kQualityRadios, false));
    EXPECT_TRUE(checked(dlg, kQualityRadios).empty()) << "60 has no radio";

    // Switching the destination brings back the path that was read from the store.
    radio(dlg, "customFolder")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/out") << "a folder other than the default shows in full";
    dlg.accept();
    EXPECT_EQ(number("JpegQuality"), 60);
}

TEST_F(CCRotateTest, EnablingRulesFollowTheClicks) {
    storeText("CustomPath", "/srv/out");
    CCRotate dlg(ui);
    // One click and the state expected after it. The rows share one dialog, so each builds on
    // those before it and their order matters: the second click on "lossless" unticks what the
    // first one ticked.
    struct Step {
        const char* click;
        bool folderEnabled;
        QString folderText;
        bool lossless;
        int customFolderFlag;
    };
    const Step steps[] = {
        {"sameAsSource", false, "", false, 0},       {"lossless", false, "", true, 0},
        {"customFolder", true, "/srv/out", true, 1}, {"lossless", true, "/srv/out", false, 1},
        {"sameAsSource", false, "", false, 0},       {"customFolder", true, "/srv/out", false, 1},
    };
    for (const Step& s : steps) {
        button(dlg, s.click)->click();
        EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, s.folderEnabled)) << s.click;
        EXPECT_EQ(box(dlg, "folderBox")->text(), s.folderText) << s.click;
        // Lossless rotation has no use for a JPEG quality, so the radios are enabled exactly when
        // the box is unticked.
        EXPECT_TRUE(allEnabled(dlg, kQualityRadios, !s.lossless)) << s.click;
        EXPECT_EQ(dlg.options().customFolderFlag, s.customFolderFlag) << s.click;
    }
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"})
        << "greying keeps the choice";
}

TEST_F(CCRotateTest, OkStoresTheChoicesAndHandsThemToTheJob) {
    CCRotate dlg(ui);
    radio(dlg, "angleCounterClockwise")->click();
    radio(dlg, "qualityLow")->click();
    check(dlg, "lossless")->click(); // the greyed radio's choice still counts
    radio(dlg, "newName")->click();
    radio(dlg, "sameAsSource")->click();
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    // Quality 25 is stored although its radios were greyed by the later click on "lossless".
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"RotateAngle", -90}, {"JpegQuality", 25}, {"RotateCustomFolder", 0},
        {"FileName", 1},      {"Overwrite", 1},    {"RotateLossless", 1},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(text("CustomPath"), "") << "beside the source stores no folder";

    // The job must agree with the store under its own field names: Overwrite 1 arrives as
    // sameAsSource 1, and FileName 1 as addSuffix 1.
    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.rotateAngle, -90);
    EXPECT_EQ(job.jpegQuality, 25);
    EXPECT_EQ(job.losslessRotate, 1);
    EXPECT_EQ(job.sameAsSource, 1);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.customFolder, "");
}

// OK has to write an explicit 0 here; if it skipped unticked boxes, the earlier 1 would stay and
// the box would come back ticked.
TEST_F(CCRotateTest, UntickingLosslessStoresZero) {
    storeNumber("RotateLossless", 1);
    CCRotate dlg(ui);
    check(dlg, "lossless")->click();
    EXPECT_TRUE(allEnabled(dlg, kQualityRadios, true));
    dlg.accept();
    EXPECT_EQ(number("RotateLossless"), 0);
}

// The stored flag does not decide which radio is ticked: with 0 the custom folder is still
// selected. OK without a click therefore writes the 0 back, and only clicking a destination
// changes it.
TEST_F(CCRotateTest, TheCustomFolderFlagIsStoredAsReadUntilADestinationIsClicked) {
    storeNumber("RotateCustomFolder", 0);
    {
        CCRotate dlg(ui);
        EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
        dlg.accept();
    }
    EXPECT_EQ(number("RotateCustomFolder"), 0);
    CCRotate dlg(ui);
    // The custom folder radio is already ticked, so the other one is clicked first to make the
    // second click a real change.
    radio(dlg, "sameAsSource")->click();
    radio(dlg, "customFolder")->click();
    dlg.accept();
    EXPECT_EQ(number("RotateCustomFolder"), 1);
}

// Covers both an empty store, which must not even be created, and one with a single value, which
// must keep that value and gain no others.
TEST_F(CCRotateTest, CancelStoresNothing) {
    {
        CCRotate dlg(ui);
        radio(dlg, "angle180")->click();
        dlg.reject();
        EXPECT_FALSE(rootExists());
    }
    storeNumber("RotateAngle", 90);
    {
        CCRotate dlg(ui);
        radio(dlg, "angle180")->click();
        check(dlg, "lossless")->click();
        radio(dlg, "sameAsSource")->click();
        dlg.reject();
    }
    EXPECT_EQ(storedNames(), std::vector<std::string>{"RotateAngle"});
    EXPECT_EQ(number("RotateAngle"), 90);
}

TEST_F(CCRotateTest, BrowseSetsTheFolderAndACancelledPickerLeavesIt) {
    CCRotate dlg(ui);
    // An empty answer stands for a cancelled picker. It still counts as opened, which is why two
    // titles are expected below.
    ui.folderAnswers.push_back(std::nullopt);
    button(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    ui.folderAnswers.push_back("/srv/picked");
    button(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/picked");
    EXPECT_EQ(ui.pickerTitles, (std::vector<std::string>{"Pick a Directory", "Pick a Directory"}));

    auto* folder = dlg.findChild<CBrowseEditBox*>("folderBox");
    folder->setFocus();
    QTest::keyClicks(folder, "xyz");
    EXPECT_EQ(folder->text(), "/srv/picked") << "the folder box takes no typing";
    dlg.accept();
    EXPECT_EQ(text("CustomPath"), "/srv/picked");
}

TEST_F(CCRotateTest, UnwritableSettingsStillConfirmSilently) {
    // The store is blocked before the dialog opens. A failed save must neither keep the dialog
    // open nor show a message, and options() must still carry the choice so that the job can run.
    blockStore();
    CCRotate dlg(ui);
    radio(dlg, "angle180")->click();
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg.options().rotateAngle, 180);
}

TEST_F(CCRotateTest, RotateIsTheDefaultButton) {
    CCRotate dlg(ui);
    QPushButton* rotate = buttonWithText(dlg, "Ro&tate");
    ASSERT_TRUE(rotate);
    EXPECT_TRUE(rotate->isDefault());
    // QDialog hands Return to its default button only while that button is visible, so the dialog
    // has to be shown first. The focus is put on a radio to prove that Return confirms from there
    // too.
    dlg.show();
    radio(dlg, "angleClockwise")->click();
    radio(dlg, "angleClockwise")->setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(number("RotateAngle"), 90);
}
