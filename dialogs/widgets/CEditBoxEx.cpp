/*
 * Keeps a number box to digits and, for certain boxes, to a limit, by judging input before it
 * reaches the text. Single characters from the keyboard or an input method go to judgeTyped();
 * longer input and pastes go to judgeInserted() with the text that would result. Accepted input is
 * left to QLineEdit, refused input is dropped, with or without a beep. The control number given to
 * attach() selects the rules, so a box needs it before its special limits apply. Text set by the
 * program is not judged.
 */
#include "dialogs/widgets/CEditBoxEx.h"

#include "dialogs/models/DecimalPrefix.h"
#include "platform/ui/UserInterface.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace {

constexpr int kPercentLimit = 100;
constexpr int kCropSizeLimit = 9999;
// Characters of the box's text the value tests look at, as the boxes' text
// buffers held them.
constexpr qsizetype kPercentTextChars = 99;
constexpr qsizetype kCropTextChars = 5;

// Compares with ASCII 0 to 9 on purpose: QChar::isDigit() would also let through digits of other
// scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int valueOf(const QString& text) {
    return dialogs::decimalPrefix(text.toStdString());
}

// The standard menu's paste entry: named "edit-paste" by newer Qt versions,
// found by its text on older ones.
QAction* pasteActionOf(const QMenu& menu) {
    // Translated through QLineEdit's own context, so it equals the entry's text in the current
    // language. The part after the tab is the shortcut and is cut off before comparing.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(u'\t', 0, 0) == pasteText)
            return action;
    return nullptr;
}

bool isCropBox(int controlId) {
    return controlId == CEditBoxEx::kCropWidthBox || controlId == CEditBoxEx::kCropHeightBox;
}

} // namespace

CEditBoxEx::CEditBoxEx(QWidget* parent) : QLineEdit(parent) {
    setInputMethodHints(Qt::ImhDigitsOnly);
    // A number box has no use for dropped text; refusing drops saves judging them.
    setAcceptDrops(false);
}

// Keeps a pointer to ui, which must therefore outlive the box.
void CEditBoxEx::attach(int controlId, platform::UserInterface& ui) {
    controlId_ = controlId;
    ui_ = &ui;
}

// Judges the character as if added at the end of the text. The tests run from special to general:
// a box's own rule decides first, and the last line then lets only digits and backspace through.
CEditBoxEx::Verdict CEditBoxEx::judgeTyped(int controlId, const QString& text, QChar typed,
                                           bool hasSelection) {
    // Refuses a 0 at every position, not only as the first digit, and without a beep.
    if (controlId == kStepBox && typed == u'0')
        return Verdict::Refuse;
    // "10" followed by 0 gives 100 and passes; "10" followed by 1 gives 101 and is refused
    // silently.
    if (controlId == kPercentBox && valueOf(text.left(kPercentTextChars) + typed) > kPercentLimit)
        return Verdict::Refuse;
    // "999" followed by 9 gives 9999 and passes; "1234" followed by 5 gives 12345 and beeps. With
    // a selection the digit replaces text and cannot make it longer, so the limit is not tested.
    if (isCropBox(controlId) && !hasSelection && valueOf(text.left(kCropTextChars) + typed) > kCropSizeLimit)
        return Verdict::RefuseWithBeep;
    return isDigit(typed) || typed == u'\b' ? Verdict::Accept : Verdict::RefuseWithBeep;
}

// Takes both texts because the character rules apply to what is inserted and the limits to the
// whole result. Pasting "50" after "1" in the percent box gives 150 and is refused, though 50
// alone would pass.
CEditBoxEx::Verdict CEditBoxEx::judgeInserted(int controlId, const QString& inserted, const QString& result) {
    // A refused paste always beeps: unlike a key that did nothing, a paste
    // that silently did nothing looks broken.
    for (const QChar c : inserted)
        if (!isDigit(c) || (controlId == kStepBox && c == u'0'))
            return Verdict::RefuseWithBeep;
    if (controlId == kPercentBox && valueOf(result) > kPercentLimit)
        return Verdict::RefuseWithBeep;
    if (isCropBox(controlId) && valueOf(result) > kCropSizeLimit)
        return Verdict::RefuseWithBeep;
    return Verdict::Accept;
}

void CEditBoxEx::keyPressEvent(QKeyEvent* event) {
    // Paste is caught first, because QLineEdit's own handling would insert the clipboard without
    // judging it.
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            pasteFrom(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    const QString text = event->text();
    // Editing keys, navigation, shortcuts and Enter/Escape carry no
    // printable text and keep their usual meaning.
    const bool printable =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (!printable || isReadOnly() || event->key() == Qt::Key_Backspace ||
        event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // One key event can carry several characters; these are judged like a paste.
    Verdict verdict = Verdict::Accept;
    if (text.size() == 1) {
        verdict = judgeTyped(controlId_, this->text(), text.front(), hasSelectedText());
    } else {
        verdict = judgeInserted(controlId_, text, textAfterInserting(text));
    }
    if (verdict == Verdict::Accept) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (verdict == Verdict::RefuseWithBeep)
        beep();
    // Marks the refused key as handled, so it does not travel on to the parent widget.
    event->accept();
}

// Input methods deliver text without a key press, so the same rules are applied here. Events that
// commit nothing only update the composition and pass through.
void CEditBoxEx::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const Verdict verdict = commit.size() == 1
                                ? judgeTyped(controlId_, text(), commit.front(), hasSelectedText())
                                : judgeInserted(controlId_, commit, textAfterInserting(commit));
    if (verdict == Verdict::Accept) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    if (verdict == Verdict::RefuseWithBeep)
        beep();
    // The composition still has to end; only the committed text is dropped.
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&withoutCommit);
}

void CEditBoxEx::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    if (QAction* paste = pasteActionOf(*menu)) {
        // The entry's built-in connection to this box has to go first; otherwise one click would
        // also run the unjudged paste.
        disconnect(paste, &QAction::triggered, this, nullptr);
        connect(paste, &QAction::triggered, this,
                [this] { pasteFrom(QGuiApplication::clipboard()->text()); });
    }
    // popup() returns at once while the menu is still open, so the menu deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CEditBoxEx::mouseReleaseEvent(QMouseEvent* event) {
    // Middle-click pastes the primary selection on X11; it is judged like any paste.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Releasing the button outside the box cancels the paste, but the event still counts as
        // handled.
        if (!isReadOnly() && rect().contains(event->position().toPoint()))
            pasteFrom(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CEditBoxEx::pasteFrom(const QString& clipboardText) {
    // Copied numbers often carry a line break or blanks around them.
    const QString inserted = clipboardText.trimmed();
    if (inserted.isEmpty())
        return;
    const QString result = textAfterInserting(inserted);
    // The length is tested here because insert() would cut off what exceeds maxLength(), leaving a
    // different number from the one pasted. A paste goes in whole or not at all.
    if (result.size() > maxLength() || judgeInserted(controlId_, inserted, result) != Verdict::Accept) {
        beep();
        return;
    }
    insert(inserted);
}

// Predicts what insert() will produce without changing the box: the selection is replaced, or the
// text goes in at the cursor. With "23" selected in "1234", inserting "9" gives "194".
QString CEditBoxEx::textAfterInserting(const QString& inserted) const {
    QString result = text();
    if (hasSelectedText())
        result.replace(selectionStart(), selectedText().size(), inserted);
    else
        result.insert(cursorPosition(), inserted);
    return result;
}

// A box that was never attached has no ui_ and uses the current user interface instead.
void CEditBoxEx::beep() {
    if (ui_)
        ui_->beep();
    else
        platform::currentUserInterface().beep();
}
