/*
 * Feeds key presses, clipboard text and a context-menu paste to the edit box and checks the
 * resulting text and the number of beeps. The two tables drive parameterised tests in which a
 * scripted user interface is attached first, then the start text and caret are set, then the input
 * arrives. The kind of box is chosen by the id given to attach, so one widget class is checked
 * under several sets of rules. One test skips the widget and asks the static judgeTyped directly
 * for its verdict.
 */
#include "dialogs/widgets/CEditBoxEx.h"

#include "platform/ui/ScriptedUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

using Verdict = CEditBoxEx::Verdict;

namespace {

// An id that differs from the four special boxes, so just the common rule applies: ASCII digits
// pass and other printable characters beep.
constexpr int kPlain = 213;
constexpr int kStep = CEditBoxEx::kStepBox;
constexpr int kPercent = CEditBoxEx::kPercentBox;
constexpr int kCropW = CEditBoxEx::kCropWidthBox;
constexpr int kCropH = CEditBoxEx::kCropHeightBox;
constexpr int kAtEnd = -1;

struct KeyCase {
    const char* what;
    int id;
    QString start;
    int cursor; ///< caret position, kAtEnd, or -2 for "all text selected"
    QString typed;
    QString expected;
    int beeps;
};

// Sets the text before the caret, since setText moves the caret to the end. That is why kAtEnd
// needs no branch of its own: -1 matches neither condition and the caret stays where setText left
// it.
void prepare(CEditBoxEx& box, const QString& start, int cursor) {
    box.setText(start);
    box.setFocus();
    if (cursor == -2)
        box.selectAll();
    else if (cursor >= 0)
        box.setCursorPosition(cursor);
}

// GoogleTest finds this overload by the argument's type and prints the case's label in place of
// its raw bytes, so it must stay in the same namespace as KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class CEditBoxExKeys : public ::testing::TestWithParam<KeyCase> {};

} // namespace

// The user interface is declared before the box and is therefore destroyed after it, so the box
// never outlives the object it was attached to.
TEST_P(CEditBoxExKeys, TypedCharactersFollowTheBoxRules) {
    const KeyCase& c = GetParam();
    platform::ScriptedUserInterface ui;
    CEditBoxEx box;
    box.attach(c.id, ui);
    prepare(box, c.start, c.cursor);
    QTest::keyClicks(&box, c.typed);
    EXPECT_EQ(box.text(), c.expected);
    EXPECT_EQ(ui.beeps, c.beeps);
}

// The percent rows show that a typed digit is judged as if added at the end, wherever the caret
// is. With "10" and the caret at 0, a 9 is judged as 109 and refused, while a 0 is judged as 100,
// accepted and then inserted in front, giving "010". A selection is not taken into account either:
// "100" fully selected plus 5 counts as 1005. The crop boxes do honour a selection, so there
// "9999" gives way to "1".
INSTANTIATE_TEST_SUITE_P(
    Boxes, CEditBoxExKeys,
    ::testing::Values(KeyCase{"letter beeps", kPlain, "", kAtEnd, "a", "", 1},
                      KeyCase{"digits pass", kPlain, "12", kAtEnd, "3", "123", 0},
                      KeyCase{"minus beeps", kPlain, "12", kAtEnd, "-", "12", 1},
                      KeyCase{"blank beeps", kPlain, "12", kAtEnd, " ", "12", 1},
                      KeyCase{"percent over 100 silent", kPercent, "95", kAtEnd, "1", "95", 0},
                      KeyCase{"percent 100 accepted", kPercent, "10", kAtEnd, "0", "100", 0},
                      KeyCase{"percent judged at the end, refused", kPercent, "10", 0, "9", "10", 0},
                      KeyCase{"percent judged at the end, accepted", kPercent, "10", 0, "0", "010", 0},
                      KeyCase{"percent ignores a selection", kPercent, "100", -2, "5", "100", 0},
                      KeyCase{"percent letter beeps", kPercent, "95", kAtEnd, "a", "95", 1},
                      KeyCase{"crop over 9999 beeps", kCropW, "9999", kAtEnd, "1", "9999", 1},
                      KeyCase{"crop selection replaced", kCropW, "9999", -2, "1", "1", 0},
                      KeyCase{"crop 9999 accepted", kCropH, "999", kAtEnd, "9", "9999", 0},
                      KeyCase{"crop height over 9999 beeps", kCropH, "1000", 0, "5", "1000", 1},
                      KeyCase{"step swallows 0 silently", kStep, "", kAtEnd, "0", "", 0},
                      KeyCase{"step swallows 0 after digits", kStep, "1", kAtEnd, "0", "1", 0},
                      KeyCase{"step takes other digits", kStep, "1", kAtEnd, "2", "12", 0},
                      KeyCase{"step letter beeps", kStep, "", kAtEnd, "x", "", 1},
                      KeyCase{"several keys", kPlain, "", kAtEnd, "8a0x0", "800", 2}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores in a case name, and names must
        // be unique within the suite. Two labels that differ in punctuation alone would collide
        // here.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CEditBoxEx, BackspaceDeleteAndShortcutsAlwaysWork) {
    // A fresh box and beep counter for each id keep one round from affecting the next. Backspace
    // turns "95" into "9", and Delete with the caret at 0 then removes the 9, so both directions
    // are covered.
    for (const int id : {kPlain, kStep, kPercent, kCropW}) {
        platform::ScriptedUserInterface ui;
        CEditBoxEx box;
        box.attach(id, ui);
        prepare(box, "95", kAtEnd);
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_EQ(box.text(), "9") << id;
        box.setCursorPosition(0);
        QTest::keyClick(&box, Qt::Key_Delete);
        EXPECT_EQ(box.text(), "") << id;
        box.setText("12");
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box.selectedText(), "12") << id;
        EXPECT_EQ(ui.beeps, 0) << id;
    }
}

TEST(CEditBoxEx, JudgesCharactersWithoutAWidget) {
    struct Case {
        int id;
        const char* text;
        char16_t typed;
        bool selection;
        Verdict verdict;
    };
    // Verdicts tell a silent refusal from one with a beep, a difference the text alone can't show.
    // The step box refuses 0 silently even with a selection, and the percent box accepts 9 after
    // "9" because 99 is within 100.
    const Case cases[] = {
        {kPlain, "", u'7', false, Verdict::Accept},
        {kPlain, "", u'\b', false, Verdict::Accept},
        {kPlain, "", u'.', false, Verdict::RefuseWithBeep},
        {kPlain, "", u'\u0663', false, Verdict::RefuseWithBeep}, // an Arabic-Indic three is no ASCII digit
        {kPercent, "95", u'a', false, Verdict::RefuseWithBeep},  // 95 is still within 100
        {kPercent, "9", u'9', false, Verdict::Accept},
        {kCropW, "99999", u'\b', false, Verdict::RefuseWithBeep}, // only five characters count: 99999
        {kCropW, "999", u'9', true, Verdict::Accept},
        {kStep, "", u'0', true, Verdict::Refuse},
    };
    // The typed character is printed as a number, which keeps a backspace readable in a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(CEditBoxEx::judgeTyped(c.id, QString::fromLatin1(c.text), QChar(c.typed), c.selection),
                  c.verdict)
            << c.id << ' ' << c.text << ' ' << static_cast<int>(c.typed);
}

namespace {

struct PasteCase {
    const char* what;
    int id;
    QString start;
    int cursor;
    QString clipboard;
    QString expected;
    int beeps;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.what;
}

class CEditBoxExPaste : public ::testing::TestWithParam<PasteCase> {};

} // namespace

// The clipboard has to be filled before Ctrl+V is sent, because the box reads it while handling
// the key.
TEST_P(CEditBoxExPaste, PastedTextIsJudgedAsAWhole) {
    const PasteCase& c = GetParam();
    platform::ScriptedUserInterface ui;
    CEditBoxEx box;
    box.attach(c.id, ui);
    prepare(box, c.start, c.cursor);
    QApplication::clipboard()->setText(c.clipboard);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), c.expected);
    EXPECT_EQ(ui.beeps, c.beeps);
}

// A refused paste changes nothing, not even by the part that would fit: "999" plus "99" stays
// "999". Refusal beeps here even where typing is silent, as with "50" plus "1" in the percent box,
// judged as 501, or "10" in the step box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CEditBoxExPaste,
    ::testing::Values(PasteCase{"digits", kPlain, "", kAtEnd, "1024", "1024", 0},
                      PasteCase{"blanks trimmed", kPlain, "", kAtEnd, " 800\n", "800", 0},
                      PasteCase{"letters refused", kPlain, "5", kAtEnd, "12a", "5", 1},
                      PasteCase{"negative refused", kPlain, "", kAtEnd, "-5", "", 1},
                      PasteCase{"percent within 100", kPercent, "9", kAtEnd, "5", "95", 0},
                      PasteCase{"percent over 100", kPercent, "50", kAtEnd, "1", "50", 1},
                      PasteCase{"step with a zero", kStep, "", kAtEnd, "10", "", 1},
                      PasteCase{"crop replaces selection", kCropW, "9999", -2, "5", "5", 0},
                      PasteCase{"crop over 9999", kCropW, "999", kAtEnd, "99", "999", 1}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CEditBoxEx, ContextMenuPasteIsJudgedToo) {
    platform::ScriptedUserInterface ui;
    CEditBoxEx box;
    box.attach(kPlain, ui);
    box.show();
    const std::pair<QString, QString> cases[] = {{"abc", ""}, {"42", "42"}};
    for (const auto& [clip, expected] : cases) {
        box.clear();
        QApplication::clipboard()->setText(clip);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&box, &event);
        // The menu is looked up among the box's children, so it must be parented to the box.
        auto* menu = box.findChild<QMenu*>();
        ASSERT_TRUE(menu);
        QAction* paste = nullptr;
        // Matches the start of the text only, since Qt may append the shortcut after the word.
        for (QAction* a : menu->actions())
            if (a->text().startsWith("&Paste"))
                paste = a;
        ASSERT_TRUE(paste);
        paste->trigger();
        menu->close(); // deletes itself once deferred deletions run
        // Deferred deletions are run by hand because no event loop is active. A menu left over
        // from the first round could otherwise be found again in the second.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(box.findChild<QMenu*>());
        EXPECT_EQ(box.text(), expected) << clip.toStdString();
    }
    // Both rounds share one counter: "abc" beeps once and "42" adds nothing.
    EXPECT_EQ(ui.beeps, 1);
}
