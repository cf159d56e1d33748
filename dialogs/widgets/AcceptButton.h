#pragma once
// The named confirm button of an options dialog ("Resize", "Rotate", ...),
// added beside the standard Cancel so it looks like a standard button: the
// default button, with the style's OK icon where the style puts icons on
// dialog buttons.

#include "settings/StringId.h"

class QDialogButtonBox;
class QPushButton;

namespace dialogs {

/// Adds the accept button labelled with the text `text` to `box` and
/// returns it (owned by `box`).
QPushButton* addAcceptButton(QDialogButtonBox& box, settings::strings::StringId text);

} // namespace dialogs
