/*
 * Tests the rename dialog from the mask to the finished names. The mask, the case radios, the
 * counter boxes and the date order all feed one list, whose second column is recomputed on every
 * change tested here and is also what newNames() returns. Confirming needs a change first and a
 * set of usable names; it then stores the counter, case and order options but not the mask. Most
 * tests set the inputs, read the list, and then accept or reject and look at the store.
 */
#include "dialogs/rename/CRename.h"

#include "DialogFixture.h"
#include "dialogs/widgets/CEditBoxEx.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <sys/time.h>

namespace {

const std::initializer_list<const char*> kCaseRadios = {"caseUnchanged", "caseLower", "caseUpper",
                                                        "caseFirstUpper"};

class CRenameTest : public testing_support::DialogFixture {
protected:
    // The three cover an upper-case extension, a picture in a subfolder and a name with no
    // extension at all.
    const std::vector<std::string> three{"/p/a.JPG", "/p/q/b.png", "/p/README"};

    static QTreeWidget* list(const QWidget& dlg) { return child<QTreeWidget>(dlg, "names"); }
    // Reads one column of the top-level rows from top to bottom, so index i of the result belongs
    // to the i-th picture handed to the dialog.
    static std::vector<std::string> column(const QWidget& dlg, int c) {
        std::vector<std::string> texts;
        for (int i = 0; i < list(dlg)->topLevelItemCount(); ++i)
            texts.push_back(list(dlg)->topLevelItem(i)->text(c).toStdString());
        return texts;
    }
    static std::vector<std::string> newColumn(const QWidget& dlg) { return column(dlg, 1); }
    static QComboBox* digits(const QWidget& dlg) { return child<QComboBox>(dlg, "digits"); }
    static QPushButton* renameButton(const QWidget& dlg) { return buttonWithText(dlg, "&Rename"); }
    /// Types `keys` at the end of a box, as a user would.
    static void type(QLineEdit* box, const QString& keys) {
        box->setFocus();
        // end(false) moves the cursor without selecting, so the keys are added to the text and do
        // not replace it. Key events also pass through the box's own key handling, which the digit
        // tests depend on and which setText would bypass.
        box->end(false);
        QTest::keyClicks(box, keys);
    }
};

} // namespace

TEST_F(CRenameTest, OpensWithTheNamesForTheTitleMaskAndRenameDisabled) {
    CRename dlg(ui, three);
    EXPECT_EQ(dlg.windowTitle(), "Lumetra Pro - Rename");
    EXPECT_EQ(list(dlg)->headerItem()->text(0), "Old file name");
    EXPECT_EQ(list(dlg)->headerItem()->text(1), "New file name");
    EXPECT_EQ(column(dlg, 0), (std::vector<std::string>{"a.JPG", "b.png", "README"}));
    EXPECT_EQ(box(dlg, "mask")->text(), "[N]");
    // Even with the case unchanged the extension comes out in lower case, and a name without an
    // extension still gains the dot, so README becomes "README.".
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"a.jpg", "b.png", "README."}));
    EXPECT_EQ(dlg.newNames(), newColumn(dlg));
    EXPECT_EQ(checked(dlg, kCaseRadios), std::vector<std::string>{"caseUnchanged"});
    // The list index is one less than the digit count it shows: index 0 is "1" and index 8 is "9".
    // The tests below select by index.
    EXPECT_EQ(digits(dlg)->count(), 9);
    EXPECT_EQ(digits(dlg)->itemText(0), "1");
    EXPECT_EQ(digits(dlg)->itemText(8), "9");
    EXPECT_EQ(digits(dlg)->currentText(), "3");
    EXPECT_EQ(box(dlg, "start")->text(), "1");
    EXPECT_EQ(box(dlg, "step")->text(), "1");
    ASSERT_TRUE(renameButton(dlg));
    EXPECT_TRUE(renameButton(dlg)->isDefault());
    EXPECT_FALSE(renameButton(dlg)->isEnabled()) << "confirming needs a change first";

    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "Enter does not confirm the untouched names";

    type(box(dlg, "mask"), "x");
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"ax.jpg", "bx.png", "READMEx."}));
    EXPECT_TRUE(renameButton(dlg)->isEnabled());
    EXPECT_FALSE(rootExists()) << "opening and typing never write";
}

TEST_F(CRenameTest, TokenButtonsAppendAtTheEndOfTheMask) {
    CRename dlg(ui, three);
    // With the cursor at the front, an insertion at the cursor would give "[C][N]"; the expected
    // "[N][C]" shows that the button ignores the cursor.
    box(dlg, "mask")->setCursorPosition(0);
    button(dlg, "tokenCounter")->click();
    EXPECT_EQ(box(dlg, "mask")->text(), "[N][C]");
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"a001.jpg", "b002.png", "README003."}));
    EXPECT_TRUE(renameButton(dlg)->isEnabled());

    const std::pair<const char*, const char*> buttons[] = {
        {"tokenName", "[N]"}, {"tokenDate", "[YMD]"}, {"tokenTime", "[HMS]"}, {"tokenCounter", "[C]"}};
    for (const auto& [name, token] : buttons) {
        // Resetting the mask keeps the tokens of earlier rounds from piling up.
        box(dlg, "mask")->setText("x");
        button(dlg, name)->click();
        EXPECT_EQ(box(dlg, "mask")->text().toStdString(), std::string("x") + token) << name;
    }
    // The date and time are digits: eight, and six.
    box(dlg, "mask")->setText("[YMD]-[HMS]");
    const std::string name = newColumn(dlg)[0];
    // Eight date digits, the hyphen, six time digits and the four characters of ".jpg" make 19.
    // The hyphen is therefore the first non-digit, at index 8, and the extension begins at 15.
    ASSERT_EQ(name.size(), 8u + 1 + 6 + 4) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789"), 8u) << name;
    EXPECT_EQ(name.substr(15), ".jpg");
    EXPECT_TRUE(renameButton(dlg)->isEnabled()) << "equal names are accepted; their renames fail later";
}

TEST_F(CRenameTest, CaseRadiosRecompute) {
    const std::string mypic = "/p/MyPic.JPG";
    struct Case {
        const char* radio;
        const char* mask;
        const char* name;
    };
    // Upper case reaches the extension too, while first-upper works on the whole name: "hELLO
    // MyPic" becomes "Hello mypic". One dialog runs through all the rows, so the last one getting
    // "MyPic" back shows that names are rebuilt from the picture and not from the text shown
    // before.
    const Case cases[] = {
        {"caseUpper", "[N]", "MYPIC.JPG"},
        {"caseLower", "[N]", "mypic.jpg"},
        {"caseFirstUpper", "hELLO [N]", "Hello mypic.jpg"},
        {"caseUnchanged", "hELLO [N]", "hELLO MyPic.jpg"},
    };
    CRename dlg(ui, {mypic});
    for (const Case& c : cases) {
        box(dlg, "mask")->setText(c.mask);
        radio(dlg, c.radio)->click();
        EXPECT_EQ(newColumn(dlg), std::vector<std::string>{c.name}) << c.radio;
    }
}

TEST_F(CRenameTest, SetsThatCannotBeConfirmed) {
    struct Case {
        const char* mask;
        std::vector<std::string> pictures;
        std::vector<std::string> names;
        bool accepted;
    };
    // An empty or blank mask is refused although a name is shown, and two pictures with the same
    // result both get the duplicate text, while a single "photo" passes. Tokens inside a picture's
    // own name matter as well: a [C] brought in by [N] is still expanded, giving a001, but a [N]
    // brought in that way ends in the error text.
    const Case cases[] = {
        {"", {"/p/a.JPG"}, {".jpg"}, false},
        {"   ", {"/p/a.jpg"}, {"   .jpg"}, false},
        {"photo",
         {"/p/a.jpg", "/p/b.jpg"},
         {"Error!Duplicate file names.", "Error!Duplicate file names."},
         false},
        {"photo", {"/p/a.jpg"}, {"photo.jpg"}, true},
        {"a:b", {"/p/a.jpg"}, {"Error!"}, false},
        {"[N]", {"/p/a[N].jpg"}, {"Error!"}, false},
        {"[N]", {"/p/a[C].jpg"}, {"a001.jpg"}, true},
        {"[N]_x", {"/p/README"}, {"README_x."}, true},
    };
    for (const Case& c : cases) {
        CRename dlg(ui, c.pictures);
        // The dialog opens with "[N]", and setting a line edit to the text it already holds
        // signals no change. Going through another mask first makes the "[N]" rows count as
        // changed too.
        box(dlg, "mask")->setText("changed [N]");
        box(dlg, "mask")->setText(c.mask);
        EXPECT_EQ(newColumn(dlg), c.names) << "'" << c.mask << "'";
        EXPECT_EQ(dlg.canConfirm(), c.accepted) << "'" << c.mask << "'";
        // accept() is called for the refused rows as well, to prove that the dialog itself holds
        // back and does not rely on a disabled button.
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << "'" << c.mask << "'";
    }
    EXPECT_EQ(storedNames(), sorted({"RenameCase", "RenameDigits", "RenameOrderTaken", "RenameStart", "RenameStep"}));
}

TEST_F(CRenameTest, CounterBoxesRecompute) {
    CRename dlg(ui, {"/p/x.jpg", "/p/y.jpg"});
    // The counter advances at each [C], not once per picture. With start 5 and step 5, x takes 05
    // and 10, and y goes on with 15 and 20.
    box(dlg, "mask")->setText("[N]_[C]_[C]");
    digits(dlg)->setCurrentIndex(1);
    box(dlg, "start")->setText("5");
    box(dlg, "step")->setText("5");
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"x_05_10.jpg", "y_15_20.jpg"}));

    box(dlg, "mask")->setText("[C]");
    digits(dlg)->setCurrentIndex(0);
    box(dlg, "start")->setText("9");
    // Only "12" of the step counts, so the second number is 9 + 12 = 21. It keeps both characters
    // although one digit is selected, as the digit count pads but does not cut.
    box(dlg, "step")->setText("123");
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"9.jpg", "21.jpg"}))
        << "the step reads two characters; longer values are not cut";
}

TEST_F(CRenameTest, CounterBoxesTakeDigitsAndTheStepNoZero) {
    CRename dlg(ui, {"/p/x.jpg"});
    auto* start = dlg.findChild<CEditBoxEx*>("start");
    auto* step = dlg.findChild<CEditBoxEx*>("step");
    ASSERT_TRUE(start && step);
    EXPECT_EQ(start->controlId(), 249);
    EXPECT_EQ(step->controlId(), 341);
    box(dlg, "mask")->setText("[C]");

    type(step, "0");
    EXPECT_EQ(step->text(), "1");
    EXPECT_EQ(ui.beeps, 0) << "a zero in the step box is swallowed silently";
    // The letter is refused with one beep and the zero is taken, so "1" becomes "10". A zero is
    // barred from the step box alone.
    type(start, "a0");
    EXPECT_EQ(start->text(), "10");
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(newColumn(dlg), std::vector<std::string>{"010.jpg"});
}

TEST_F(CRenameTest, OkStoresTheOptionsAndHandsOverTheNamesShown) {
    CRename dlg(ui, three);
    radio(dlg, "caseFirstUpper")->click();
    digits(dlg)->setCurrentIndex(4);
    // The names use all six characters of the start but two of the step: 123456, then 123456 + 12
    // = 123468, then 123480. Five digits add no padding to numbers this long.
    box(dlg, "start")->setText("123456");
    box(dlg, "step")->setText("12345");
    box(dlg, "mask")->setText("Trip [C]");
    const std::vector<std::string> shown = newColumn(dlg);
    EXPECT_EQ(shown, (std::vector<std::string>{"Trip 123456.jpg", "Trip 123468.png", "Trip 123480."}));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.newNames(), shown);

    // Start and step are both stored cut to four characters, so the stored start of 1234 differs
    // from the 123456 used for the names just handed over. The digits are stored as the list
    // index, 4 for "5".
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"RenameCase", 343}, {"RenameDigits", 4}, {"RenameStart", 1234}, {"RenameStep", 1234}};
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(number(name), value) << name;
    EXPECT_EQ(storedNames(), sorted({"RenameCase", "RenameDigits", "RenameOrderTaken", "RenameStart", "RenameStep"}));

    // Reopened: the counter as confirmed, the case unchanged all the same.
    CRename again(ui, three);
    EXPECT_EQ(checked(again, kCaseRadios), std::vector<std::string>{"caseUnchanged"});
    EXPECT_EQ(digits(again)->currentText(), "5");
    EXPECT_EQ(box(again, "start")->text(), "1234");
    EXPECT_EQ(box(again, "step")->text(), "1234");
}

TEST_F(CRenameTest, AStoredDigitsIndexOutsideTheListSelectsNone) {
    // The valid indexes run from 0 to 8. An index beyond them is not replaced by the default of
    // three digits; the combo box stays without a selection.
    storeNumber("RenameDigits", 12);
    CRename dlg(ui, {"/p/x.jpg"});
    EXPECT_EQ(digits(dlg)->currentIndex(), -1);
    box(dlg, "mask")->setText("[C]");
    EXPECT_EQ(newColumn(dlg), std::vector<std::string>{"1.jpg"}) << "no digits: no padding";
}

TEST_F(CRenameTest, CancelStoresNothing) {
    // A value stored beforehand lets the test catch both kinds of unwanted write: a new name
    // appearing, and the 3 being overwritten by the 40 typed below.
    storeNumber("RenameStart", 3);
    CRename dlg(ui, three);
    box(dlg, "start")->setText("40");
    box(dlg, "mask")->setText("[N]_[C]");
    dlg.reject();
    EXPECT_EQ(storedNames(), std::vector<std::string>{"RenameStart"});
    EXPECT_EQ(number("RenameStart"), 3);
}

TEST_F(CRenameTest, UnwritableSettingsStillConfirmSilently) {
    // The store is blocked before the dialog is built, so reading the options and writing them
    // both meet the blocked store. The names must still be handed over.
    blockStore();
    CRename dlg(ui, three);
    box(dlg, "mask")->setText("[N]_1");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg.newNames(), (std::vector<std::string>{"a_1.jpg", "b_1.png", "README_1."}));
}

// "Order by date taken" numbers the photos by the moment each was taken
// (here, with no EXIF, their files' times), keeps the names in list order,
// and is remembered.
TEST_F(CRenameTest, OrderByDateTakenIsRememberedAndReordersTheCounter) {
    std::vector<std::string> photos;
    // The first photo is the latest and the second the earliest, so ordering by time ranks them 3,
    // 1, 2. That differs from the list order, which makes the effect of the check box visible in
    // the counter.
    const std::time_t moments[] = {1700003000, 1700001000, 1700002000};
    for (int i = 0; i < 3; ++i) {
        photos.push_back(dir.file("IMG_" + std::to_string(i) + ".jpg"));
        writeFile(photos.back(), "not read for its pixels");
        // utimes takes the access time first and the modification time second; both get the same
        // moment, so it does not matter which one is read.
        const timeval times[2] = {{moments[i], 0}, {moments[i], 0}};
        ASSERT_EQ(::utimes(photos.back().c_str(), times), 0);
    }
    CRename dlg(ui, photos);
    QCheckBox* order = check(dlg, "orderTaken");
    EXPECT_EQ(order->text(), "Order b&y date taken");
    EXPECT_FALSE(order->isChecked());
    box(dlg, "mask")->setText("Trip_[C]");
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"Trip_001.jpg", "Trip_002.jpg", "Trip_003.jpg"}));
    order->click();
    EXPECT_EQ(newColumn(dlg), (std::vector<std::string>{"Trip_003.jpg", "Trip_001.jpg", "Trip_002.jpg"}));
    dlg.accept();
    EXPECT_EQ(number("RenameOrderTaken"), 1);
    CRename again(ui, photos);
    EXPECT_TRUE(check(again, "orderTaken")->isChecked());
}
