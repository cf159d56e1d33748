#pragma once
// The "Remove personal data" dialog: what goes (the location; the camera
// and owner with it; or everything but the orientation and the colour
// profile) and the output options. Stores the choices on OK and hands them
// to the caller, which copies them into a Strip job. Cancel stores nothing.

#include "dialogs/models/StripOptions.h"
#include "settings/StringId.h"

#include <QDialog>
#include <array>
#include <memory>

class QPushButton;
class QRadioButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class CRemovePersonalData;
}

class CRemovePersonalData : public QDialog {
    Q_OBJECT
public:
    /// Reads the settings and shows them. `ui` shows the folder picker; it
    /// must outlive the dialog.
    explicit CRemovePersonalData(platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CRemovePersonalData() override;

    /// The dialog's values; after OK the ones that were stored.
    const dialogs::StripOptions& options() const { return options_; }

    /// "Remove": takes the values, stores them and closes with OK.
    void accept() override;
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();

private:
    /// The radios of levels 1, 2 and 3.
    std::array<QRadioButton*, 3> levelRadios() const;
    /// What each level takes, in the order of levelRadios().
    static std::array<settings::strings::StringId, 3> levelNotes();
    /// Gives the panel beside the radios one size for every note, and each
    /// radio its note as a description for screen readers.
    void sizeNotePanel();
    /// Shows what the checked level takes beside the radios.
    void showLevelNote();
    void showOptions();

    std::unique_ptr<Ui::CRemovePersonalData> form_;
    platform::UserInterface& ui_;
    dialogs::StripOptions options_;
    QPushButton* removeButton_ = nullptr;
};
