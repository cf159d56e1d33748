/*
 * Builds the window icon from six PNG resources, each registered under its own pixel size so Qt
 * can choose between them.
 */
#include "dialogs/widgets/ProgramIcon.h"

#include <QWidget>

namespace dialogs {

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/lumetra/icons/lumetra-%1.png").arg(size), QSize(size, size));
    return icon;
}

void setProgramIcon(QWidget& window) {
    window.setWindowIcon(programIcon());
}

} // namespace dialogs
