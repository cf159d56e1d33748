#pragma once
// The menu where the pointer is, for sessions in which the window system
// cannot say where that is (Wayland, and X clients under it): a clear,
// borderless window over the work area of the screen, the menu drawn
// inside it at the pointer as soon as the pointer is seen over the layer
// (in the middle when it is not seen). Like a popup menu it ends on a
// choice, on Escape, on a click beside the menu and when another window
// takes the focus.

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QEventLoop;
class QMenu;

namespace hosts {

class MenuLayer : public QWidget {
    Q_OBJECT
public:
    /// How long the menu waits for the pointer before it shows in the middle.
    static constexpr int kPointerWaitMs = 250;

    /// Shows `menu` (its commands carry their identifiers as data, as
    /// PopupMenu builds them); the layer owns it from now on.
    explicit MenuLayer(std::unique_ptr<QMenu> menu, const QString& title);
    ~MenuLayer() override;

    /// Shows the layer and waits; the identifier of the chosen command, or
    /// nullopt when the menu ended without a choice.
    std::optional<std::uint32_t> exec();

    /// Where the menu's top-left corner goes in a layer of `area` for the
    /// pointer at `pointer` (layer coordinates): at the pointer, on its
    /// other side where the menu would cross the right or bottom edge, and
    /// always inside the layer as far as it fits; in the middle without a
    /// pointer.
    static QPoint placement(const QSize& area, const QSize& menu, std::optional<QPoint> pointer);

    /// The menu, for tests.
    QMenu& menu() const { return *menu_; }
    /// Whether the menu shows yet.
    bool menuShown() const;

signals:
    /// The menu ended (chosen is set for a choice).
    void ended();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showMenu();
    void place();
    void end();

    QMenu* menu_ = nullptr;
    QTimer pointerWait_;
    QEventLoop* loop_ = nullptr;
    std::optional<QPoint> pointer_;
    std::optional<std::uint32_t> chosen_;
    bool wasActive_ = false;
    bool ended_ = false;
};

} // namespace hosts
