#pragma once
// The Rotate dialog: shows the stored rotation choices, lets the user pick
// the rotation, the JPEG quality or a lossless turn, the destination and the
// file name, stores the choices on OK and hands them to the caller, which
// copies them into a Rotate job. Cancel stores nothing.

#include "dialogs/models/RotateOptions.h"
#include "dialogs/widgets/QualityRadios.h"

#include <QDialog>
#include <array>
#include <memory>

class QPushButton;
class QRadioButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class CCRotate;
}

class CCRotate : public QDialog {
    Q_OBJECT
public:
    /// Reads the settings and shows them. `ui` shows the folder picker; it
    /// must outlive the dialog.
    explicit CCRotate(platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CCRotate() override;

    /// The dialog's values; after OK the ones that were stored.
    const dialogs::RotateOptions& options() const { return options_; }
    /// True when the dialog opened without a settings root.
    bool firstRun() const { return firstRun_; }

    /// "Rotate": takes the values, stores them and closes with OK.
    void accept() override;
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();

private:
    std::array<QRadioButton*, 4> angleRadios() const;
    dialogs::QualityRadios qualityRadios() const;
    void showOptions();
    void updateQualityRadios();

    std::unique_ptr<Ui::CCRotate> form_;
    platform::UserInterface& ui_;
    dialogs::RotateOptions options_;
    bool firstRun_ = false;
    QPushButton* rotateButton_ = nullptr;
};
