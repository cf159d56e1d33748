#pragma once
// What every window of the product does when it opens: it carries the
// program's icon and only the title-bar buttons it should have, speaks the
// user's language (UiTranslations), gives each radio group one Tab stop
// (RadioTabStops), opens centred over the window it comes from or, without
// one, on the screen that holds the pointer, and stays wholly on that
// screen (FitToScreen). A window that keeps a place of its own (the crop
// window) asks for Where::Own and places itself, with centred() and
// screenFor() for its first opening.
//
// Every window calls WindowPlacement::install(*this, ...) in its
// constructor, after its form is set up.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

class QScreen;
class QWidget;

namespace dialogs {

class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    /// The title-bar buttons of a window.
    enum class Buttons {
        Close,       ///< a dialog: the close box only
        None,        ///< a window that ends through its own buttons only
        MinMaxClose, ///< a resizable main window
    };
    enum class Where {
        Centred, ///< over its owner, else on the pointer's screen
        Own,     ///< the window places itself
    };

    static void install(QWidget& window, Buttons buttons, Where where = Where::Centred);
    /// Gives a resizable window the size it asks for, as far as the screen
    /// it opens on has room (Qt would open it at two thirds of a small
    /// screen at most).
    static void openAtPreferredSize(QWidget& window);

    /// The window flags for a window of type `type` with `buttons`.
    static Qt::WindowFlags flagsFor(Qt::WindowFlags type, Buttons buttons);
    /// The window `window` opens over: its parent's window while that is
    /// visible, else none.
    static const QWidget* ownerOf(const QWidget& window);
    /// The screen a window opening over `owner` (may be null) goes on: the
    /// owner's, else the one that holds the pointer, else the primary one.
    static QScreen* screenFor(const QWidget* owner);
    /// A frame of `size` centred over `over` (the owner's frame, or the
    /// usable area itself) and then moved into `available`.
    static QRect centred(QSize size, const QRect& over, const QRect& available);
    /// The frame a window's decoration adds: what the window system says
    /// once the window is mapped, else what another window of the product
    /// was given, else nothing.
    static QMargins frameMarginsOf(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget& window, Where where);
    void place(QWidget& window);
    void putFrameAt(QWidget& window, QPoint point);
    /// True once the frame is known.
    bool lookAgain(QWidget& window);

    Where where_;
    bool placed_ = false;
    QTimer watch_;
    int checks_ = 0;
    QSize placedSize_;
    QRect placedFrame_;
    int corrections_ = 0;
    bool fittedWithFrame_ = false;
    QMargins placedMargins_;
};

} // namespace dialogs
