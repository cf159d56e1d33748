#include "dialogs/widgets/FitToScreen.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace dialogs {

namespace {

constexpr const char* kScrollAreaName = "fitToScreenScrollArea";

QScreen* screenOf(const QWidget& window) {
    // A window across two screens belongs to the one under its centre; a centre off every screen
    // finds none and falls back to Qt's own choice.
    if (QScreen* s = QGuiApplication::screenAt(window.frameGeometry().center()))
        return s;
    return window.screen();
}

} // namespace

QRect FitToScreen::fitted(const QRect& frame, const QRect& available) {
    // Sizes are cut first, so the left and top moves can't push the far edges out again. With an
    // area from x 0 to 1919, a frame at 1800 and 400 wide ends at 2199 and moves to 1520.
    QRect r = frame;
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

bool FitToScreen::makeScrollable(QWidget& window) {
    if (window.findChild<QScrollArea*>(kScrollAreaName, Qt::FindDirectChildrenOnly))
        return true;
    auto* outer = qobject_cast<QBoxLayout*>(window.layout());
    if (!outer)
        return false;
    int moved = outer->count();
    if (moved > 0 && qobject_cast<QDialogButtonBox*>(outer->itemAt(moved - 1)->widget()))
        --moved; // the buttons stay in reach below the scrolled part

    auto* content = new QWidget;
    auto* inner = new QBoxLayout(outer->direction(), content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(outer->spacing());
    for (int i = 0; i < moved; ++i) {
        // Taking an item shifts the rest down, so the next one is at index 0 again; its stretch is
        // lost with it and must be read first.
        const int stretch = outer->stretch(0);
        QLayoutItem* item = outer->takeAt(0);
        if (QWidget* widget = item->widget()) {
            inner->addWidget(widget, stretch, item->alignment());
            // addWidget() made an item of its own, so the old one is left over; the other two
            // branches hand the item itself on.
            delete item;
        } else if (QLayout* layout = item->layout()) {
            inner->addLayout(layout, stretch); // the item is the layout itself
        } else {
            inner->addItem(item);
            inner->setStretch(inner->count() - 1, stretch);
        }
    }
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(kScrollAreaName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    outer->insertWidget(0, scroll, 1);
    // A fixed-size layout pinned the window to its contents; let it shrink.
    outer->setSizeConstraint(QLayout::SetDefaultConstraint);
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return true;
}

void FitToScreen::fit(QWidget& window) {
    if (!window.isWindow())
        return;
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameOf(window);
    const QSize decoration = frame.size() - window.geometry().size();
    const QSize limit = available.size() - decoration;
    const bool tooLarge = frame.width() > available.width() || frame.height() > available.height();
    const bool canShrink = window.minimumSizeHint().expandedTo(window.minimumSize()).boundedTo(limit) ==
                               window.minimumSizeHint().expandedTo(window.minimumSize()) &&
                           window.maximumSize() == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (tooLarge && canShrink) {
        // A window that can be made smaller (its pictures shrink with it)
        // is, rather than scrolled.
        window.resize(window.size().boundedTo(limit));
    } else if (tooLarge) {
        const QSize wanted = window.size();
        if (makeScrollable(window)) {
            auto* scroll = window.findChild<QScrollArea*>(kScrollAreaName, Qt::FindDirectChildrenOnly);
            // Room for the scroll bar that now stands for what is cut; a
            // window cut in height only keeps its full width and needs no
            // horizontal bar.
            QSize size = wanted;
            if (frame.height() > available.height())
                size.rwidth() += scroll->verticalScrollBar()->sizeHint().width();
            if (size.width() <= limit.width()) {
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                window.setMinimumWidth(size.width());
            } else if (frame.width() > available.width()) {
                size.rheight() += scroll->horizontalScrollBar()->sizeHint().height();
            }
            window.resize(size.boundedTo(limit));
        }
    }
    const QRect now = frameOf(window);
    const QRect inside = fitted(now, available);
    if (inside.topLeft() != now.topLeft())
        moveFrameTo(window, inside.topLeft(), frameMargins(window));
}

QMargins FitToScreen::frameMargins(const QWidget& window) {
    // The window system's word, fresher than what the widget last heard.
    const QWindow* handle = window.windowHandle();
    if (handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect FitToScreen::frameOf(const QWidget& window) {
    return window.geometry().marginsAdded(frameMargins(window));
}

void FitToScreen::moveFrameTo(QWidget& window, QPoint point, const QMargins& frame) {
    // QWidget::move puts the client area at the point plus the frame the
    // widget last heard of, which may be none yet: ask for the point that
    // puts it inside `frame`.
    const QPoint heard = window.geometry().topLeft() - window.pos();
    window.move(point + QPoint(frame.left(), frame.top()) - heard);
}

} // namespace dialogs
