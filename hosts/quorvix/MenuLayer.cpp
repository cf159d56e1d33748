#include "hosts/quorvix/MenuLayer.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace hosts {

MenuLayer::MenuLayer(std::unique_ptr<QMenu> menu, const QString& title)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    menu_ = menu.release();
    // A menu widget inside the layer, no longer a popup window of its own.
    menu_->setParent(this, Qt::Widget);
    menu_->setFocusPolicy(Qt::StrongFocus);
    menu_->installEventFilter(this);
    menu_->hide();
    connect(menu_, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().isValid())
            chosen_ = action->data().value<std::uint32_t>();
        end();
    });
    // The menu hides itself on Escape and before a chosen action triggers,
    // so the end waits until the choice, if any, is known.
    connect(menu_, &QMenu::aboutToHide, this, &MenuLayer::end, Qt::QueuedConnection);
    pointerWait_.setSingleShot(true);
    pointerWait_.setInterval(kPointerWaitMs);
    connect(&pointerWait_, &QTimer::timeout, this, &MenuLayer::showMenu);
}

MenuLayer::~MenuLayer() = default;

std::optional<std::uint32_t> MenuLayer::exec() {
    QEventLoop loop;
    loop_ = &loop;
    ended_ = false;
    chosen_.reset();
    // Made as large as the work area from the start: a compositor that
    // first maps a smaller window and then maximises it moves it, and the
    // pointer position it reported on entering would then be off.
    if (const QScreen* where = screen())
        resize(where->availableGeometry().size());
    showMaximized();
    activateWindow();
    pointerWait_.start();
    if (!ended_)
        loop.exec();
    loop_ = nullptr;
    pointerWait_.stop();
    hide();
    return chosen_;
}

QPoint MenuLayer::placement(const QSize& area, const QSize& menu, std::optional<QPoint> pointer) {
    if (!pointer)
        return QPoint(std::max(0, (area.width() - menu.width()) / 2),
                      std::max(0, (area.height() - menu.height()) / 2));
    const auto along = [](int at, int length, int room) {
        int start = at;
        if (start + length > room && at - length >= 0)
            start = at - length;
        return std::max(0, std::min(start, room - length));
    };
    return QPoint(along(pointer->x(), menu.width(), area.width()),
                  along(pointer->y(), menu.height(), area.height()));
}

bool MenuLayer::menuShown() const {
    return menu_->isVisible();
}

void MenuLayer::showMenu() {
    if (ended_ || menu_->isVisible())
        return;
    pointerWait_.stop();
    menu_->adjustSize();
    place();
    menu_->show();
    menu_->setFocus(Qt::PopupFocusReason);
}

void MenuLayer::place() {
    menu_->move(placement(size(), menu_->sizeHint(), pointer_));
}

void MenuLayer::end() {
    if (ended_)
        return;
    ended_ = true;
    emit ended();
    if (loop_)
        loop_->quit();
}

bool MenuLayer::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        // The first sight of the pointer places the menu; later moves
        // leave it where it is, as a popup stays put.
        if (!menu_->isVisible()) {
            pointer_ = static_cast<QEnterEvent*>(event)->position().toPoint();
            showMenu();
        }
        break;
    case QEvent::WindowActivate:
        wasActive_ = true;
        break;
    case QEvent::WindowDeactivate:
        // Another window took the focus; the layer's own start, before it
        // ever had the focus, does not count.
        if (wasActive_)
            end();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool MenuLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menu_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        end();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MenuLayer::mousePressEvent(QMouseEvent* event) {
    // Only presses beside the menu arrive here.
    event->accept();
    end();
}

void MenuLayer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        end();
        return;
    }
    // A key before the menu shows goes to it: the user means the menu.
    if (!menu_->isVisible()) {
        showMenu();
        QCoreApplication::sendEvent(menu_, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (menu_->isVisible())
        place();
}

void MenuLayer::closeEvent(QCloseEvent* event) {
    event->accept();
    end();
}

} // namespace hosts
