#pragma once
// The program's icon, which every window of Lumetra Pro carries.

#include <QIcon>

class QWidget;

namespace dialogs {

/// The icon in each size it is drawn in (16 to 128 pixels).
QIcon programIcon();
/// Gives `window` the program icon.
void setProgramIcon(QWidget& window);

} // namespace dialogs
