#pragma once
// The full-screen preview: a borderless window over the whole screen that
// holds its owner dialog, showing one of the selected pictures at a time,
// fitted to the screen and centred on black, as the owner's operation would
// make it: framed and marked (caption mode), unchanged (before mode) or with
// the owner's effect (after mode). Keys and the wheel step through the
// pictures; Esc, Enter or a double-click close it. It asks the owner for
// its present choices whenever it prepares a picture and when the owner
// says they changed, so it always shows what the dialog would run.
//
// A picture is decoded once each time the current picture changes; a
// change of the owner's choices composes again from the decoded picture.

#include "dialogs/preview/GraphicCache.h"
#include "dialogs/preview/ScreenPicture.h"
#include "engine/CaptionSettings.h"
#include "engine/EffectSettings.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class CFullPreview : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Caption, Before, After };
    using CaptionSource = std::function<engine::CaptionSettings()>;
    using EffectSource = std::function<engine::EffectSettings()>;

    /// A window over `files` (kept in this order) starting at `current`,
    /// owned by `owner`, which destroys it with itself. Nothing is shown
    /// before open(). The window deletes itself when closed.
    CFullPreview(QWidget& owner, Mode mode, std::vector<std::string> files, std::size_t current = 0);
    ~CFullPreview() override;

    /// Where caption mode takes the owner's caption choices.
    void setCaptionSource(CaptionSource source) { captionSource_ = std::move(source); }
    /// Where after mode takes the owner's effect choices; the effect itself
    /// is the one the owner had when the window opened.
    void setEffectSource(EffectSource source) { effectSource_ = std::move(source); }

    /// Covers the screen that holds the owner and shows the current picture.
    void open();
    /// Shows the current picture again with the owner's present choices.
    void refresh();

    Mode mode() const { return mode_; }
    std::size_t currentIndex() const { return current_; }
    /// The screen's size and the picture's place on it, in device pixels.
    imaging::Size screenSize() const { return screen_; }
    imaging::Rect pictureRect() const { return shown_.rect; }
    /// The picture shown, in device pixels (null for an unreadable file).
    const QImage& picture() const { return image_; }

    // Navigation; with one file they do nothing.
    void showPrevious();
    void showNext();
    void showFirst();
    void showLast();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showIndex(std::size_t index);
    /// Decodes the current picture, then composes.
    void prepare();
    /// Makes the shown picture from the decoded one and the owner's choices.
    void compose();

    Mode mode_;
    std::vector<std::string> files_;
    std::size_t current_ = 0;
    CaptionSource captionSource_;
    EffectSource effectSource_;
    int capturedEffect_ = 0;

    imaging::Size screen_;
    // The current picture: at full size in caption mode, else at its fit size.
    imaging::Image decoded_;
    dialogs::preview::GraphicCache graphic_;
    dialogs::preview::ScreenPicture shown_;
    QImage image_;
};
