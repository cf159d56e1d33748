#pragma once
// A digits-only number box. What it accepts depends on the control number
// the dialog attaches it with: 341 (a counter step) never takes "0", 338 (a
// percentage) refuses silently what would make the value exceed 100, 422
// and 423 (crop sizes) beep at what would exceed 9999 unless text is
// selected; in every box digits and backspace pass and anything else beeps.
// The value tests judge the text as if the character were typed at its end,
// wherever the caret is. Pasted, dropped or composed text goes through the
// same checks as a whole.

#include <QLineEdit>

namespace platform {
class UserInterface;
}

class CEditBoxEx : public QLineEdit {
    Q_OBJECT
public:
    /// Control numbers with rules of their own.
    static constexpr int kStepBox = 341;
    static constexpr int kPercentBox = 338;
    static constexpr int kCropWidthBox = 422;
    static constexpr int kCropHeightBox = 423;

    enum class Verdict { Accept, Refuse, RefuseWithBeep };

    explicit CEditBoxEx(QWidget* parent = nullptr);

    /// Gives the box its control number and the interface that beeps; `ui`
    /// must outlive the box. Until attached the box follows the plain digits
    /// rule and beeps through the process-wide interface.
    void attach(int controlId, platform::UserInterface& ui);
    int controlId() const { return controlId_; }

    /// The rule for one typed character `typed` with `text` in the box.
    static Verdict judgeTyped(int controlId, const QString& text, QChar typed, bool hasSelection);
    /// The rule for inserting `inserted` as a whole (paste, drop, input
    /// method), `result` being the text the box would then hold.
    static Verdict judgeInserted(int controlId, const QString& inserted, const QString& result);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pasteFrom(const QString& clipboardText);
    /// The text the box would hold with `inserted` replacing the selection
    /// or going in at the caret.
    QString textAfterInserting(const QString& inserted) const;
    void beep();

    int controlId_ = 0;
    platform::UserInterface* ui_ = nullptr;
};
