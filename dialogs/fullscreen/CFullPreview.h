#pragma once
// The full-screen preview: a borderless window over the whole screen that
// holds its owner dialog, showing one of the selected pictures at a time,
// fitted to the screen and centred on black, as the owner's operation would
// make it. The owner gives the step that makes the screen picture from the
// decoded one: the caption dialog frames and marks it (caption mode, which
// decodes the picture at full size), the effects dialog shows it as it is
// (before mode) or with its effect (after mode; these two decode it at its
// fit size for the screen). Keys and the wheel step through the pictures;
// Esc, Enter or a double-click close it.
//
// A picture is decoded once each time the current picture changes; when
// the owner's choices change, refresh() makes the screen picture again
// from the decoded one.

#include "dialogs/preview/ScreenPicture.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class CFullPreview : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Caption, Before, After };
    /// Makes what the screen shows from the decoded current picture (empty
    /// for a file that cannot be read) and the screen's size in pixels.
    using Composer =
        std::function<dialogs::preview::ScreenPicture(const imaging::Image& decoded, imaging::Size screen)>;

    /// A window over `files` (kept in this order) starting at `current`,
    /// owned by `owner`, which destroys it with itself. Nothing is shown
    /// before open(). The window deletes itself when closed.
    CFullPreview(QWidget& owner, Mode mode, std::vector<std::string> files, std::size_t current,
                 Composer composer);
    ~CFullPreview() override;

    /// Covers the screen that holds the owner and shows the current picture.
    void open();
    /// Makes the screen picture again with the owner's present choices.
    void refresh();

    Mode mode() const { return mode_; }
    std::size_t currentIndex() const { return current_; }
    /// The screen's size and the picture's place on it, in device pixels.
    imaging::Size screenSize() const { return screen_; }
    imaging::Rect pictureRect() const { return shown_.rect; }
    /// The picture shown, in device pixels (null for an unreadable file).
    const QImage& picture() const { return image_; }

    // Navigation, wrapping round; with one file they do nothing.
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

    Mode mode_;
    std::vector<std::string> files_;
    std::size_t current_ = 0;
    Composer composer_;

    imaging::Size screen_;
    // The current picture: at full size in caption mode, else at its fit size.
    imaging::Image decoded_;
    dialogs::preview::ScreenPicture shown_;
    QImage image_;
};
