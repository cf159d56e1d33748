#include "dialogs/widgets/CBrowseEditBox.h"

CBrowseEditBox::CBrowseEditBox(QWidget* parent) : QLineEdit(parent) {
    // Read-only keeps what a user may still want from the box: selecting
    // and copying the path, with the mouse or the keyboard.
    setReadOnly(true);
    setAcceptDrops(false);
    // A long path does not fit; the tooltip shows it whole.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}
