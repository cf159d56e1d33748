#pragma once
// The Format conversion dialog: shows the stored conversion choices, lets
// the user pick the output format, the JPEG quality or a size limit,
// skipping of pictures already in the format, the destination and the file
// name, stores the choices on OK and hands them to the caller, which copies
// them into a Convert job. Cancel stores nothing.

#include "dialogs/models/ConvertOptions.h"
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
class CConvertFormat;
}

class CConvertFormat : public QDialog {
    Q_OBJECT
public:
    /// Control number of the size-limit box, which picks the number box rule it follows.
    static constexpr int kMaxFileSizeId = 439;

    /// Reads the settings and shows them. `ui` shows the folder picker and
    /// the beeps; it must outlive the dialog.
    explicit CConvertFormat(platform::UserInterface& ui, QWidget* parent = nullptr);
    ~CConvertFormat() override;

    /// The dialog's values; after OK the ones that were stored.
    const dialogs::ConvertOptions& options() const { return options_; }
    /// True when the dialog opened without a settings root.
    bool firstRun() const { return firstRun_; }

    /// "Convert": takes the values, stores them and closes with OK.
    void accept() override;
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();

private:
    dialogs::QualityRadios qualityRadios() const;
    void showOptions();
    void chooseFormat(const QString& text);
    void updateJpegControls();

    std::unique_ptr<Ui::CConvertFormat> form_;
    platform::UserInterface& ui_;
    dialogs::ConvertOptions options_;
    bool firstRun_ = false;
    QPushButton* convertButton_ = nullptr;
};
