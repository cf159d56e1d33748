/*
 * Replaces a dialog's window frame with a child widget that holds the icon, title and buttons.
 * installIfNeeded decides by the session and the dialog's flags, and install does the work: the
 * constructor reads the flags to choose the buttons, and only then are the flags cut down and the
 * layout margins widened. From there the bar lives as an event filter on the dialog, where
 * follow() copies size, title, icon and active state whenever one of them changes.
 */
#include "platform/ui/TitleBar.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <cstring>
#include <wayland-client.h>

namespace platform {

namespace {

// Width of the strip left free round the dialog for the painted line; install() and follow() must
// both allow for it.
constexpr int kBorder = 1;

// Asks the compositor, on a connection of its own, whether it offers to
// draw the windows' decorations (the protocol Qt uses for that).
bool compositorDecorates() {
    // A null name selects the display given by the environment. A failed connection counts as no
    // decorations offered, so the bar is then used.
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    // Wayland keeps the pointer to the listener rather than a copy, so it must outlive the call
    // that adds it.
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    // The announcements arrive during this roundtrip, which blocks until the compositor has
    // answered; before it, `offered` is still false.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

// A font 14 pixels high gives the minimum of 28, one of 20 gives 32. The margin in install() and
// the bar in follow() both use this, so they match.
int barHeight(const QWidget& widget) {
    return std::max(28, widget.fontMetrics().height() + 12);
}

} // namespace

bool TitleBar::replacesQtDecoration() {
    // The first result is kept, so the QGuiApplication must exist by the first call. The
    // connection to the compositor is opened only when the cheaper checks leave the question open.
    static const bool replaces = [] {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return false;
        // No decorations wanted at all, or a plugin of the user's choice.
        if (qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
            return false;
        const QString plugin = qEnvironmentVariable("QT_WAYLAND_DECORATION");
        if (!plugin.isEmpty() && plugin != QLatin1String("bradient"))
            return false;
        return !compositorDecorates();
    }();
    return replaces;
}

// A dialog that already has the bar is frameless, so a second call leaves it alone and returns
// null.
TitleBar* TitleBar::installIfNeeded(QDialog& dialog) {
    if (!replacesQtDecoration() || (dialog.windowFlags() & Qt::FramelessWindowHint))
        return nullptr;
    return install(dialog);
}

TitleBar* TitleBar::install(QDialog& dialog) {
    // The bar takes its buttons from the flags as they are; the frameless
    // window then keeps only its type and stacking (Qt drops the frameless
    // hint while title hints remain).
    auto* bar = new TitleBar(dialog);
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.setWindowFlags((flags & (Qt::WindowType_Mask | Qt::WindowStaysOnTopHint)) |
                          Qt::FramelessWindowHint);
    if (QLayout* layout = dialog.layout()) {
        QMargins margins = layout->contentsMargins();
        // With layout margins of 9 and a bar of 28, the top margin becomes 38 and the others 10.
        margins += QMargins(kBorder, kBorder + barHeight(dialog), kBorder, kBorder);
        layout->setContentsMargins(margins);
    }
    dialog.installEventFilter(bar);
    // A title or icon set before the filter was installed sends no further event, so it is copied
    // here once.
    bar->follow();
    return bar;
}

TitleBar::TitleBar(QDialog& dialog) : QWidget(&dialog), dialog_(dialog) {
    setObjectName(QStringLiteral("TitleBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setFixedSize(16, 16);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    row->addWidget(icon_);
    // The stretch gives the title all spare width, which pushes the buttons added later to the
    // right end.
    row->addWidget(title_, 1);
    const auto button = [this, row](QStyle::StandardPixmap pixmap, const QString& name) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        // Without this, a click on the bar could take the keyboard focus from the dialog's own
        // fields.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(style()->standardIcon(pixmap, nullptr, this));
        b->setAccessibleName(name);
        b->setToolTip(name);
        row->addWidget(b);
        return b;
    };
    const Qt::WindowFlags flags = dialog.windowFlags();
    if (flags & Qt::WindowMinimizeButtonHint) {
        minimize_ = button(QStyle::SP_TitleBarMinButton, QStringLiteral("Minimise"));
        connect(minimize_, &QToolButton::clicked, &dialog, &QWidget::showMinimized);
    }
    // Qt's own dialogs (message boxes) carry the close button implicitly.
    if ((flags & Qt::WindowCloseButtonHint) || !(flags & Qt::CustomizeWindowHint)) {
        // Left out only when CustomizeWindowHint is set without WindowCloseButtonHint; close_ then
        // stays null.
        close_ = button(QStyle::SP_TitleBarCloseButton, QStringLiteral("Close"));
        connect(close_, &QToolButton::clicked, &dialog, &QWidget::close);
    }
}

QString TitleBar::title() const {
    return title_->text();
}

void TitleBar::follow() {
    setGeometry(kBorder, kBorder, dialog_.width() - 2 * kBorder, barHeight(dialog_));
    title_->setText(dialog_.windowTitle());
    const QIcon icon = dialog_.windowIcon();
    // An empty pixmap clears an icon the dialog no longer has.
    icon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    // The disabled look marks an inactive window.
    title_->setEnabled(dialog_.isActiveWindow());
    raise();
}

// The dialog's events are observed, not consumed: each still goes on to the base class.
bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &dialog_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ActivationChange:
        follow();
        break;
    case QEvent::Paint: {
        // The window system draws no border round a frameless window.
        QPainter painter(&dialog_);
        painter.setPen(dialog_.palette().color(QPalette::Dark));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, so a
        // 200 x 100 dialog needs 199 x 99 to keep the right and bottom lines visible.
        painter.drawRect(dialog_.rect().adjusted(0, 0, -1, -1));
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // The native window handle is null until the window has been created.
    if (event->button() == Qt::LeftButton && dialog_.windowHandle()) {
        // The window system carries out the drag, since a Wayland client cannot position its own
        // window.
        dialog_.windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace platform
