#pragma once
// The destination and file-name choices every writing dialog shares: the
// "Destination folder:" group ("Same as source", "Custom folder", the
// folder box and "Browse") and the "File name:" group (the original's name
// or the operation's suffix). It shows and changes an OutputOptions the
// dialog holds; the dialog places it in its form as a promoted widget and
// sets it up with its own texts.

#include "dialogs/models/OutputOptions.h"
#include "settings/StringId.h"

#include <QWidget>

class CBrowseEditBox;
class QBoxLayout;
class QGroupBox;
class QLayout;
class QPushButton;
class QRadioButton;
namespace platform {
class UserInterface;
}

namespace dialogs {

class OutputOptionsPanel : public QWidget {
    Q_OBJECT
public:
    /// The texts of the panel's controls, by string number.
    struct Texts {
        settings::strings::StringId destinationTitle = settings::strings::kDestinationFolderTitle;
        settings::strings::StringId sameAsSource = settings::strings::kSameAsSourceRadio;
        settings::strings::StringId customFolder = settings::strings::kCustomFolderRadio;
        settings::strings::StringId browse = settings::strings::kBrowseButton;
        settings::strings::StringId fileNameTitle = settings::strings::kFileNameTitle;
        settings::strings::StringId sameName = settings::strings::kSameNameRadio;
        /// The operation's suffix, with an example name.
        settings::strings::StringId newName = settings::strings::kCaptionNewName;
    };
    enum class Arrangement {
        Stacked,    ///< the file-name group below the destination group
        SideBySide, ///< the two groups beside each other
    };

    explicit OutputOptionsPanel(QWidget* parent = nullptr);
    ~OutputOptionsPanel() override;

    /// Shows `options` with `texts`. `options` and `ui` (the folder picker)
    /// must outlive the panel.
    void setUp(OutputOptions& options, platform::UserInterface& ui, const Texts& texts);

    /// "Same as source" (true) or "Custom folder" (false), as the radios do.
    void chooseSameAsSource(bool same);
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();
    /// On OK: the radios' choices into the options; with "Same as source"
    /// the custom folder is emptied, as the job wants it.
    void takeChoices();

    void setArrangement(Arrangement arrangement);
    Arrangement arrangement() const { return arrangement_; }
    /// Adds `row` below the file-name choices (the panel takes it).
    void addFileNameRow(QLayout* row);

signals:
    /// The user chose a destination: "Same as source" (true) or a custom
    /// folder (false). Not sent while the stored choices are shown.
    void destinationChosen(bool same);

private:
    OutputOptions* options_ = nullptr;
    platform::UserInterface* ui_ = nullptr;
    bool ready_ = false;
    Arrangement arrangement_ = Arrangement::Stacked;
    QBoxLayout* groups_ = nullptr;
    QGroupBox* destinationGroup_ = nullptr;
    QGroupBox* fileNameGroup_ = nullptr;
    QRadioButton* sameAsSource_ = nullptr;
    QRadioButton* customFolder_ = nullptr;
    CBrowseEditBox* folderBox_ = nullptr;
    QPushButton* browse_ = nullptr;
    QRadioButton* sameName_ = nullptr;
    QRadioButton* newName_ = nullptr;
    QBoxLayout* fileNameRows_ = nullptr;
};

} // namespace dialogs
