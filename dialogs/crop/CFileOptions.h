#pragma once
// The crop window's output options: destination folder, file name and JPEG
// quality. The values live in the window's options; this strip shows them
// and follows the user's choices.

#include "dialogs/models/OutputOptions.h"

#include <QWidget>
#include <memory>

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

    /// "Same as source" (true) or "Custom folders" (false).
    void chooseSameAsSource(bool same);
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();

    /// Arranges the strip for at most `maxWidth` pixels and returns its
    /// size: the two groups side by side, each title above its choices,
    /// when they fit; otherwise one group above the other with the titles
    /// beside the choices.
    QSize arrangeFor(int maxWidth);
    bool sideBySide() const { return sideBySide_; }

private:
    void showOptions();
    void arrange(bool sideBySide);

    std::unique_ptr<Ui::CFileOptions> form_;
    dialogs::OutputOptions& output_;
    platform::UserInterface& ui_;
    bool sideBySide_ = true;
    int sideBySideWidth_ = 0; ///< the width the side-by-side arrangement needs
};
