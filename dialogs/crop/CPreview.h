#pragma once
// The crop window: the first picture of the selection in the picture view,
// the crop toolbar below it and, when shown, the output options. "Crop"
// stores the toolbar's, the window's and the output settings and closes
// with OK; the caller then reads jobValues(). "Cancel" and the close box
// store nothing.

#include "dialogs/models/CropJobValues.h"
#include "dialogs/models/CropOptions.h"
#include "engine/CFileManager.h"

#include <QDialog>
#include <QMargins>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class CCropToolbar;
class CFileOptions;
class CFrameWndEx;
namespace platform {
class UserInterface;
}
namespace Ui {
class CPreview;
}

class CPreview : public QDialog {
    Q_OBJECT
public:
    /// The narrowest the window gets where the screen allows it.
    static constexpr int kMinimumWidth = 869;
    /// The least room left for the picture frame.
    static constexpr int kMinimumFrameHeight = 70;

    /// Reads the settings and the first picture of `pictures`. `ui` shows
    /// the reader's message and the folder picker; it must outlive the window.
    CPreview(const std::vector<std::string>& pictures, platform::UserInterface& ui,
             QWidget* parent = nullptr);
    ~CPreview() override;

    /// The window's own list: the first picture it was given.
    const std::vector<std::string>& pictures() const { return pictures_; }
    CFrameWndEx& view() const { return *view_; }
    CCropToolbar& toolbar() const { return *toolbar_; }
    CFileOptions& fileOptions() const { return *strip_; }
    const dialogs::CropOptions& options() const { return options_; }
    bool firstRun() const { return firstRun_; }

    /// "Crop": stores the settings and closes with OK. Does nothing while
    /// there is no selection to crop.
    void pressCrop();
    /// The crop job's values; meaningful after "Crop".
    dialogs::CropJobValues jobValues() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void updateMinimumSize();
    void placeWindow();
    QMargins frameMargins() const;
    /// The screen the window opens on: the one holding its stored place,
    /// else its owner's or the pointer's.
    QScreen* targetScreen() const;
    /// The outer rectangle the window is to have: the stored one, or the
    /// starting size centred on the owner or the pointer's screen, fitted
    /// onto the screen.
    QRect targetPlacement() const;
    void applyPlacement(const QRect& outer);
    void correctForFrame();
    void rememberPlacement();
    void selectionChanged();

    std::unique_ptr<Ui::CPreview> form_;
    platform::UserInterface& ui_;
    engine::CFileManager files_;
    std::vector<std::string> pictures_;
    dialogs::CropOptions options_;
    bool firstRun_ = false;
    bool shownOnce_ = false;
    QTimer frameWatch_;
    int frameChecks_ = 0;
    QRect target_;
    QMargins placedMargins_;
    CCropToolbar* toolbar_ = nullptr;
    CFileOptions* strip_ = nullptr;
    CFrameWndEx* view_ = nullptr;
};
