#pragma once
// A title bar drawn inside a fixed-size dialog, for the one session where
// the window system draws none of its own: a Wayland compositor without
// server-side decorations (GNOME's among them), where Qt 6.4 draws one
// with minimise, maximise and close whatever the window's flags ask for.
// This bar shows the dialog's icon and title and only the buttons its
// flags name (close, and minimise with Qt::WindowMinimizeButtonHint);
// dragging it moves the window. Everywhere else the window system's own
// title bar is kept, and it follows the flags.

#include <QWidget>

class QDialog;
class QLabel;
class QToolButton;

namespace platform {

class TitleBar : public QWidget {
    Q_OBJECT
public:
    /// Whether this session needs the bar: Qt's Wayland platform drawing
    /// its own decorations (none disabled, no other decoration plugin
    /// chosen, and a compositor that offers no server-side decorations).
    /// Asked once; the answer holds for the life of the process.
    static bool replacesQtDecoration();

    /// Gives `dialog` the bar when replacesQtDecoration() says so and the
    /// dialog has a frame at all; call once its layout is set up and
    /// before it shows. The bar (owned by the dialog) or null.
    static TitleBar* installIfNeeded(QDialog& dialog);
    /// Gives `dialog` the bar in any session (tests): the window system's
    /// frame goes, the layout's top margin makes room for the bar, and a
    /// thin border is drawn round the dialog.
    static TitleBar* install(QDialog& dialog);

    /// The bar's buttons, null when the flags leave them out (tests).
    QToolButton* closeButton() const { return close_; }
    QToolButton* minimizeButton() const { return minimize_; }
    QString title() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit TitleBar(QDialog& dialog);
    void follow();

    QDialog& dialog_;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* minimize_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace platform
