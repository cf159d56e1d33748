#pragma once
// The crop window's output options: destination folder and file name (the
// shared output panel) and the JPEG quality list. The values live in the
// window's options; this strip shows them and follows the user's choices.

#include "dialogs/models/OutputOptions.h"

#include <QWidget>
#include <memory>

namespace dialogs {
class OutputOptionsPanel;
}
namespace platform {
class UserInterface;
}
namespace Ui {
class CFileOptions;
}

class CFileOptions : public QWidget {
    Q_OBJECT
public:
    /// Shows `output`; `output` and `ui` must outlive the strip.
    CFileOptions(dialogs::OutputOptions& output, platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CFileOptions() override;

    dialogs::OutputOptionsPanel& panel() const;

    /// Arranges the strip for at most `maxWidth` pixels and returns its
    /// size: the destination and file-name groups side by side when they
    /// fit, else one above the other.
    QSize arrangeFor(int maxWidth);
    bool sideBySide() const;

private:
    std::unique_ptr<Ui::CFileOptions> form_;
    dialogs::OutputOptions& output_;
    int sideBySideWidth_ = 0; ///< the width the side-by-side arrangement needs
};
