/*
 * Builds a dialog's confirm button from a localized string; the accept role makes a click emit the
 * box's accepted signal, and the icon is set by hand because a button added with its own text gets
 * none from the box.
 */
#include "dialogs/widgets/AcceptButton.h"

#include "settings/LoadLocalizedString.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>

namespace dialogs {

QPushButton* addAcceptButton(QDialogButtonBox& box, settings::strings::StringId text) {
    QPushButton* button = box.addButton(QString::fromStdString(settings::LoadLocalizedString(text)),
                                        QDialogButtonBox::AcceptRole);
    button->setDefault(true);
    if (box.style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, &box))
        button->setIcon(box.style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, &box));
    return button;
}

} // namespace dialogs
