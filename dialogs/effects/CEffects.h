#pragma once
// The Effects & Filters dialog: the user picks one effect and its options
// in the effect's own panel, made anew each time the effect is chosen, and
// sees one selected picture before and after the effect side by side,
// stepping through the selection with "<<" and ">>". Either view opens the
// full-screen preview. OK stores the effect, the output options and the
// values of the panels that were shown, and hands the choices to the
// caller, which copies them into an Effects job. Cancel stores nothing.
//
// Each picture is decoded once, at the views' fit size, when it becomes
// current (or the views change size); a change of the options only applies
// the effect to a copy of that small picture again.

#include "dialogs/fullscreen/CFullPreview.h"
#include "dialogs/models/EffectsOptions.h"
#include "dialogs/widgets/QualityRadios.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QRadioButton;
namespace platform {
class UserInterface;
}
namespace Ui {
class CEffects;
}

class CEffects : public QDialog {
    Q_OBJECT
public:
    /// Shows the stored effect over `pictures` (full paths, kept in this
    /// order), the first one current. `ui` shows the pickers; it must
    /// outlive the dialog.
    CEffects(platform::UserInterface& ui, const std::vector<std::string>& pictures,
             QWidget* parent = nullptr);
    ~CEffects() override;

    /// The dialog's values; after OK the ones that were stored.
    const dialogs::EffectsOptions& options() const { return options_; }
    /// True when the dialog opened without a settings root.
    bool firstRun() const { return firstRun_; }

    /// The index of the current picture in the list.
    std::size_t currentIndex() const { return current_; }
    /// The options panel shown (a CGrayScale, CInvert, CSepia or CFlip).
    QWidget* panel() const { return panel_; }
    /// The open full-screen preview, or null.
    CFullPreview* fullPreview() const { return fullPreview_; }

    /// "Apply Effect/Filter": takes the values, stores them and closes with OK.
    void accept() override;
    /// "Browse": the folder picker; a chosen folder becomes the custom folder.
    void pressBrowse();
    /// ">>" and "<<": the next or previous picture, wrapping round.
    void showNext();
    void showPrevious();
    /// Opens the full-screen preview of the current picture, before or
    /// after the effect, closing one that is open.
    void openFullPreview(CFullPreview::Mode mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    dialogs::QualityRadios qualityRadios() const;
    void showOptions();
    /// Makes the panel area as large as the largest panel.
    void reservePanelRoom();
    void chooseEffect(int index);
    void closeFullPreview();
    void showIndex(std::size_t index);
    /// Decodes the current picture for the views.
    void loadCurrent();
    /// Applies the effect to the after view and paints both views.
    void paintViews();
    /// A panel changed its value: the views and an after-mode full-screen
    /// preview show it.
    void optionsChanged();

    std::unique_ptr<Ui::CEffects> form_;
    platform::UserInterface& ui_;
    std::vector<std::string> pictures_;
    std::size_t current_ = 0;
    dialogs::EffectsOptions options_;
    bool firstRun_ = false;
    QPushButton* applyButton_ = nullptr;
    QWidget* panel_ = nullptr;
    QPointer<CFullPreview> fullPreview_;

    // The current picture at the fit size of the box it was made for.
    imaging::Image before_;
    imaging::Size loadedBox_;
    QTimer reload_;
};
