#pragma once
// The Caption & Frame dialog: the user sets up a text or graphic mark, its
// place and margins, two frame rings and the output options, and watches a
// live preview of the corner of the first picture where the mark goes, at
// actual pixels, framed and marked by the batch's own composition. The
// full-screen preview shows whole pictures the same way. OK stores every
// value and hands them to the caller, which copies them into a Caption &
// Frame job. Cancel stores nothing.
//
// The first picture is decoded once when the dialog opens; a control
// change composes only a canvas the size of the preview.

#include "dialogs/fullscreen/CFullPreview.h"
#include "dialogs/models/CaptionOptions.h"
#include "dialogs/preview/CaptionPreview.h"
#include "dialogs/preview/GraphicCache.h"
#include "dialogs/widgets/QualityRadios.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;
namespace dialogs {
class ColourSwatch;
}
namespace platform {
class UserInterface;
}
namespace Ui {
class CCaption;
}

class CCaption : public QDialog {
    Q_OBJECT
public:
    /// Control number of the transparency box, which picks the number box rule it follows.
    static constexpr int kTransparencyId = 338;

    /// Reads the settings and shows them over `pictures` (full paths; the
    /// preview shows the first). `ui` shows the pickers, the colour chooser
    /// and the beeps; it must outlive the dialog.
    CCaption(platform::UserInterface& ui, const std::vector<std::string>& pictures,
             QWidget* parent = nullptr);
    ~CCaption() override;

    /// The dialog's values, always those the controls show; after OK the
    /// ones that were stored.
    const dialogs::CaptionOptions& options() const { return options_; }
    /// True when the dialog opened without a settings root.
    bool firstRun() const { return firstRun_; }
    /// The live preview: its box and the part of the picture it shows.
    const dialogs::preview::CaptionPreview& preview() const { return preview_; }
    /// The open full-screen preview, or null.
    CFullPreview* fullPreview() const { return fullPreview_; }

    /// "Add Caption & Frame": takes the values, stores them and closes with OK.
    void accept() override;
    /// The destination's "Browse": the folder picker; a chosen folder
    /// becomes the custom folder.
    void pressBrowse();
    /// The graphic's "Browse": a picture file for the graphic mark.
    void pressGraphicBrowse();
    /// Opens the full-screen preview over the selection from its first
    /// picture, closing one that is open.
    void openFullPreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dialogs::QualityRadios qualityRadios() const;
    void fillLists();
    void showOptions();
    void applyEnabling();
    /// The graphic path in its box, its file name in view.
    void showGraphicPath();
    /// ">>": the colour chooser from `colour`; a chosen colour is taken.
    void chooseColour(std::uint32_t& colour, dialogs::ColourSwatch& swatch);
    void stepMargin(QLineEdit& box, int& margin, dialogs::SpinArrow arrow, bool horizontal);
    /// The decoded graphic mark for the current values, or null. A file
    /// that exists but is no picture is dropped from the dialog.
    const imaging::Image* currentGraphic();
    /// Draws the preview again, and the full-screen preview if one is open.
    void redraw();

    std::unique_ptr<Ui::CCaption> form_;
    platform::UserInterface& ui_;
    std::vector<std::string> pictures_;
    std::vector<std::string> fonts_;
    dialogs::CaptionOptions options_;
    bool firstRun_ = false;
    bool ready_ = false;
    QPushButton* addButton_ = nullptr;
    dialogs::preview::CaptionPreview preview_;
    dialogs::preview::GraphicCache graphic_;
    QPointer<CFullPreview> fullPreview_;
};
