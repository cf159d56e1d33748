/*
 * Adds a dialog's confirm button to its button box. The accept role makes a click emit the box's
 * accepted signal, which the dialogs connect to their accept().
 */
#include "dialogs/widgets/AcceptButton.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>

namespace dialogs {

QPushButton* addAcceptButton(QDialogButtonBox& box, const QString& text) {
    QPushButton* button = box.addButton(text, QDialogButtonBox::AcceptRole);
    button->setDefault(true);
    if (box.style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &box))
        button->setIcon(box.style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, &box));
    return button;
}

} // namespace dialogs
