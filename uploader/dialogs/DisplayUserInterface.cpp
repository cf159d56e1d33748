/*
 * Converts the message text for display before the wrapped Qt box shows it; caption, buttons and
 * icon pass through unchanged, and so does the answer.
 */
#include "uploader/dialogs/DisplayUserInterface.h"

#include "uploader/UploaderTexts.h"

namespace tessaport {

platform::Answer DisplayUserInterface::showMessage(const std::string& text, const std::string& caption,
                                                   platform::MessageButtons buttons,
                                                   platform::MessageIcon icon) {
    return qt_.showMessage(texts::ForDisplay(text), caption, buttons, icon);
}

} // namespace tessaport
