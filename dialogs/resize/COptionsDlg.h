#pragma once
// The Resize dialog: shows the stored resize choices, lets the user pick a
// size, the output options and the destination, refuses a custom size that
// is not above 0, stores the choices on OK and hands them to the caller,
// which copies them into a Resize job. Cancel stores nothing.

#include "dialogs/models/ResizeOptions.h"
#include "dialogs/widgets/QualityRadios.h"

#include <QDialog>
#include <memory>

class QAbstractButton;
class QPushButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class COptionsDlg;
}

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    /// Control numbers of the size and quality boxes, which pick the number
    /// box rules they follow.
    static constexpr int kCustomWidthId = 213;
    static constexpr int kCustomHeightId = 214;
    static constexpr int kMaxFileSizeId = 438;

    /// Reads the settings and shows them. `ui` shows the message boxes, the
    /// folder picker and the beeps; it must outlive the dialog.
    explicit COptionsDlg(platform::UserInterface& ui, QWidget* parent = nullptr);
    ~COptionsDlg() override;

    /// The dialog's values; after OK the ones that were stored.
    const dialogs::ResizeOptions& options() const { return options_; }
    /// True when the dialog opened without a settings root.
    bool firstRun() const { return firstRun_; }

    /// "Resize": takes the values, refuses an invalid custom size with a
    /// message and stays open, else stores them and closes with OK.
    void accept() override;
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();

private:
    void showOptions();
    dialogs::QualityRadios qualityRadios() const;
    void updateSizeLimitControls();

    std::unique_ptr<Ui::COptionsDlg> form_;
    platform::UserInterface& ui_;
    dialogs::ResizeOptions options_;
    bool firstRun_ = false;
    QPushButton* resizeButton_ = nullptr;
};
