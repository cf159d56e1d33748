/*
 * Drives the format conversion dialog through its widgets and checks what it shows, stores and
 * passes on. Most tests seed stored settings first, build CConvertFormat on the fixture's scripted
 * `ui`, act on child widgets found by object name, then close it and read the settings back.
 * Seeding has to come before construction, because the dialog is expected to open with the stored
 * values. Greyed JPEG controls are summed up as a three-letter string, so one comparison covers
 * the radios, the size switch and the size box together.
 */
#include "dialogs/convert/CConvertFormat.h"

#include "DialogFixture.h"
#include "dialogs/widgets/CEditBoxEx.h"
#include "engine/BatchJob.h"

#include <QComboBox>
#include <QTest>

using testing_support::kQualityRadios;

namespace {

class CConvertFormatTest : public testing_support::DialogFixture {
protected:
    static QComboBox* formats(const QWidget& dlg) { return child<QComboBox>(dlg, "outputFormat"); }
    // An entry that is not in the list gives index -1, which clears the selection instead of
    // reporting an error, so the text must match an entry exactly.
    static void choose(const QWidget& dlg, const QString& format) {
        QComboBox* list = formats(dlg);
        list->setCurrentIndex(list->findText(format));
    }
    /// Enabling of the JPEG controls: quality radios, size switch, size box.
    static std::string jpegControls(const QWidget& dlg) {
        // One character per group, in the order radios, switch, box. "QS-" means radios and switch
        // enabled with the box greyed. A "?" stands for radios that are partly enabled, a state no
        // test expects.
        std::string s;
        s += allEnabled(dlg, kQualityRadios, true) ? "Q" : allEnabled(dlg, kQualityRadios, false) ? "-" : "?";
        s += child<QWidget>(dlg, "maxFileSize")->isEnabled() ? "S" : "-";
        s += child<QWidget>(dlg, "maxFileSizeKB")->isEnabled() ? "K" : "-";
        return s;
    }
};

} // namespace

TEST_F(CConvertFormatTest, FirstRunStateAndWhatItsOkStores) {
    CConvertFormat dlg(ui);
    EXPECT_TRUE(dlg.firstRun());
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Format conversion");
    QStringList entries;
    for (int i = 0; i < formats(dlg)->count(); ++i)
        entries << formats(dlg)->itemText(i);
    EXPECT_EQ(entries, (QStringList{"JPG", "BMP", "TIFF", "PNG", "PCX", "TGA", "WEBP", "AVIF"}));
    EXPECT_EQ(formats(dlg)->currentText(), "JPG");
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"});
    EXPECT_FALSE(check(dlg, "maxFileSize")->isChecked());
    EXPECT_EQ(box(dlg, "maxFileSizeKB")->text(), "512");
    // With the limit off, quality decides the JPEG, so the radios are live and the KB box is
    // greyed.
    EXPECT_EQ(jpegControls(dlg), "QS-");
    EXPECT_TRUE(check(dlg, "skipSameFormat")->isChecked());
    EXPECT_TRUE(radio(dlg, "customFolder")->isChecked());
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    EXPECT_TRUE(radio(dlg, "sameName")->isChecked());
    EXPECT_FALSE(rootExists()) << "opening never writes";

    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The whole sorted name list is compared, so a value stored in excess fails the test just as a
    // missing one does.
    EXPECT_EQ(storedNames(),
              sorted({"ConvertInputFormat", "ConvertOutputFormat", "JpegQuality", "ConvertSkipFile",
                      "FileName", "Overwrite", "ConvertMaxFileSize", "MaxFileSize", "CustomPath"}));
    // What the first-run choices become as numbers: JPG is 3, high quality is 75, a custom folder
    // is Overwrite 0 and "same name" is FileName 0. The limit of 512 is stored even though its
    // switch is off.
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"ConvertInputFormat", 0}, {"ConvertOutputFormat", 3},
        {"JpegQuality", 75},       {"ConvertSkipFile", 1},
        {"FileName", 0},           {"Overwrite", 0},
        {"ConvertMaxFileSize", 0}, {"MaxFileSize", 512},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(text("CustomPath"), defaultFolder());
}

TEST_F(CConvertFormatTest, StoredFormatAndSizeLimitDecideTheJpegControls) {
    // `entry` is the list text expected on opening, empty when the stored code selects no entry.
    // `controls` is in the notation of jpegControls().
    struct Case {
        int code;
        int limitOn;
        QString entry;
        std::string controls;
    };
    // Code 3 appears twice to show that the limit swaps the controls: off gives "QS-", on gives
    // "-SK", as a size limit replaces the choice of quality. Codes 7 and 16 match no entry, so the
    // list stays blank and the JPEG controls are grey.
    const Case cases[] = {
        {3, 0, "JPG", "QS-"},
        {3, 1, "JPG", "-SK"},
        {1, 0, "BMP", "---"},
        {6, 1, "TIFF", "---"},
        {4, 0, "PNG", "---"},
        {5, 0, "PCX", "---"},
        {14, 1, "TGA", "---"},
        {7, 0, "", "---"},
        // WebP and AVIF take the quality; the size limit is JPEG's alone. HEIC is never written.
        {15, 1, "WEBP", "Q--"},
        {17, 0, "AVIF", "Q--"},
        {16, 0, "", "---"},
    };
    for (const Case& c : cases) {
        // Both values are written again in each round, since the accept() of the round before has
        // stored its own.
        storeNumber("ConvertOutputFormat", static_cast<std::uint32_t>(c.code));
        storeNumber("ConvertMaxFileSize", static_cast<std::uint32_t>(c.limitOn));
        CConvertFormat dlg(ui);
        EXPECT_EQ(formats(dlg)->currentText(), c.entry) << c.code;
        EXPECT_EQ(jpegControls(dlg), c.controls) << c.code << " limit " << c.limitOn;
        // The tick follows the stored value whatever the format: code 6 with the limit on opens as
        // TIFF with the box ticked but greyed.
        EXPECT_EQ(check(dlg, "maxFileSize")->isChecked(), c.limitOn == 1) << c.code;
        dlg.accept();
        // For code 7 the list is blank, yet OK must write 7 back and not a default such as 3.
        EXPECT_EQ(number("ConvertOutputFormat"), c.code) << "an unknown code is kept";
    }
}

TEST_F(CConvertFormatTest, ChoosingAFormatAndClickingFollowTheRules) {
    CConvertFormat dlg(ui);
    // The steps run in order on one dialog, so each expectation depends on the state left by the
    // steps before it. `what` labels a failure.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string controls;
    };
    // The limit ticked under JPG outlives TGA and WEBP. That is why "JPG again" expects "-SK" and
    // not "QS-", and why WEBP gives "Q--": the tick is still there, but does not grey the quality
    // for that format.
    const Step steps[] = {
        {"PNG", [&] { choose(dlg, "PNG"); }, "---"},
        // Other buttons leave the JPEG controls greyed while the output is not JPEG.
        {"skip", [&] { check(dlg, "skipSameFormat")->click(); }, "---"},
        {"same as original", [&] { radio(dlg, "sameAsSource")->click(); }, "---"},
        {"name", [&] { radio(dlg, "newName")->click(); }, "---"},
        {"JPG", [&] { choose(dlg, "JPG"); }, "QS-"},
        {"size limit on", [&] { check(dlg, "maxFileSize")->click(); }, "-SK"},
        {"TGA", [&] { choose(dlg, "TGA"); }, "---"},
        {"WEBP", [&] { choose(dlg, "WEBP"); }, "Q--"},
        {"JPG again", [&] { choose(dlg, "JPG"); }, "-SK"},
        {"size limit off", [&] { check(dlg, "maxFileSize")->click(); }, "QS-"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(jpegControls(dlg), s.controls) << s.what;
    }
    EXPECT_EQ(checked(dlg, kQualityRadios), std::vector<std::string>{"qualityHigh"})
        << "greying keeps the choice";
}

TEST_F(CConvertFormatTest, ATickedLimitStaysTickedUnderAnotherFormat) {
    CConvertFormat dlg(ui);
    check(dlg, "maxFileSize")->click();
    choose(dlg, "PNG");
    // Choosing PNG greys the switch but must not untick it. OK then stores PNG as 4 together with
    // the limit as 1, so the user's choice is back when JPEG is chosen again.
    EXPECT_TRUE(check(dlg, "maxFileSize")->isChecked());
    dlg.accept();
    EXPECT_EQ(number("ConvertOutputFormat"), 4);
    EXPECT_EQ(number("ConvertMaxFileSize"), 1);
}

TEST_F(CConvertFormatTest, OkStoresTheChoicesAndHandsThemToTheJob) {
    // Nothing below changes the input format, so 6 has to pass through the dialog to both the
    // settings and the job.
    storeNumber("ConvertInputFormat", 6);
    CConvertFormat dlg(ui);
    // JPG is already selected on a first run, and selecting the current entry again signals no
    // change. Going by way of TIFF makes the second choice a real one.
    choose(dlg, "TIFF");
    choose(dlg, "JPG");
    // Must come before the limit is ticked: the limit greys the radios, and click() on a disabled
    // button does nothing.
    radio(dlg, "qualityMedium")->click();
    check(dlg, "maxFileSize")->click();
    box(dlg, "maxFileSizeKB")->setText("0");
    check(dlg, "skipSameFormat")->click();
    radio(dlg, "sameAsSource")->click();
    radio(dlg, "newName")->click();
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    const std::pair<const char*, std::int64_t> numbers[] = {
        {"ConvertInputFormat", 6}, {"ConvertOutputFormat", 3},
        {"JpegQuality", 50},       {"ConvertSkipFile", 0},
        {"FileName", 1},           {"Overwrite", 1},
        {"ConvertMaxFileSize", 1}, {"MaxFileSize", 0},
    };
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    // "Same as original" stores an empty folder beside Overwrite 1, in place of the default
    // folder.
    EXPECT_EQ(text("CustomPath"), "");

    // The job is filled from options() after OK, so it must agree with the values just read from
    // the settings.
    engine::BatchJob job;
    dlg.options().applyTo(job);
    EXPECT_EQ(job.outputFormat, 3);
    EXPECT_EQ(job.skipSameFormat, 0);
    EXPECT_EQ(job.inputFormat, 6);
    EXPECT_EQ(job.jpegQuality, 50);
    EXPECT_EQ(job.maxFileSizeOn, 1);
    EXPECT_EQ(job.maxFileSizeKB, 0) << "a limit of 0 KB is accepted";
    EXPECT_EQ(job.sameAsSource, 1);
    EXPECT_EQ(job.addSuffix, 1);
    EXPECT_EQ(job.customFolder, "");
}

TEST_F(CConvertFormatTest, DestinationRadiosAndBrowse) {
    storeText("CustomPath", "/srv/out");
    CConvertFormat dlg(ui);
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/out");
    radio(dlg, "sameAsSource")->click();
    // The box is emptied, but the dialog remembers the path: going back to the custom folder
    // brings "/srv/out" back.
    EXPECT_EQ(box(dlg, "folderBox")->text(), "");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, false));
    radio(dlg, "customFolder")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/out");
    EXPECT_TRUE(allEnabled(dlg, {"folderBox", "browseButton"}, true));

    // An empty optional plays a cancelled folder chooser, after which the old folder must remain.
    // Each answer is queued before the click that asks for it.
    ui.folderAnswers.push_back(std::nullopt);
    button(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "/srv/out");
    ui.folderAnswers.push_back(defaultFolder());
    button(dlg, "browseButton")->click();
    EXPECT_EQ(box(dlg, "folderBox")->text(), "Pictures/Lumetra Pro");
    dlg.accept();
    EXPECT_EQ(text("CustomPath"), defaultFolder());
    EXPECT_EQ(number("Overwrite"), 0);
}

TEST_F(CConvertFormatTest, SizeBoxTakesDigitsOnly) {
    // The limit is switched on so that the size box is enabled; a disabled box would not take the
    // typed keys.
    storeNumber("ConvertMaxFileSize", 1);
    CConvertFormat dlg(ui);
    auto* size = dlg.findChild<CEditBoxEx*>("maxFileSizeKB");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->controlId(), 439);
    // Setting the text leaves the cursor at its end, so the accepted digit lands after the 1. Of
    // "a0k" the two letters are refused with a beep each and the 0 gets in, giving "10" and two
    // beeps.
    size->setText("1");
    size->setFocus();
    QTest::keyClicks(size, "a0k");
    EXPECT_EQ(size->text(), "10");
    EXPECT_EQ(ui.beeps, 2);
}

TEST_F(CConvertFormatTest, CancelStoresNothing) {
    {
        CConvertFormat dlg(ui);
        choose(dlg, "PNG");
        dlg.reject();
        EXPECT_FALSE(rootExists());
    }
    // The second round starts from a single stored value, to show that Cancel neither alters it
    // nor adds others beside it.
    storeNumber("ConvertOutputFormat", 1);
    {
        CConvertFormat dlg(ui);
        choose(dlg, "PNG");
        check(dlg, "skipSameFormat")->click();
        radio(dlg, "sameAsSource")->click();
        dlg.reject();
    }
    EXPECT_EQ(storedNames(), std::vector<std::string>{"ConvertOutputFormat"});
    EXPECT_EQ(number("ConvertOutputFormat"), 1);
}

TEST_F(CConvertFormatTest, ConvertIsTheDefaultButton) {
    CConvertFormat dlg(ui);
    QPushButton* convert = buttonWithText(dlg, "&Convert");
    ASSERT_TRUE(convert);
    EXPECT_TRUE(convert->isDefault());
    dlg.show();
    choose(dlg, "BMP");
    // Focus is put on a radio button, so that Return acts through the dialog's default button and
    // not through a focused push button. The stored 1, for BMP, shows that this way of closing
    // saves as well.
    radio(dlg, "newName")->setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(number("ConvertOutputFormat"), 1);
}
