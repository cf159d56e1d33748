#include "dialogs/widgets/WindowPlacement.h"

#include "dialogs/widgets/FitToScreen.h"
#include "dialogs/widgets/ProgramIcon.h"
#include "dialogs/widgets/RadioTabStops.h"
#include "dialogs/widgets/UiTranslations.h"
#include "platform/ui/TitleBar.h"

#include <QCursor>
#include <QDialog>
#include <QLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace dialogs {

namespace {

// Height kept for a title bar before the window manager has told its size.
constexpr int kTitleBarAllowance = 40;
// How often and how many times the frame is looked for after showing.
constexpr int kFrameCheckMs = 20;
constexpr int kFrameChecks = 50;
// How often a frame put elsewhere is put back.
constexpr int kCorrections = 3;

// The decoration the window manager gave the last window of ours it
// framed: a good guess for the next one before it is mapped.
QMargins& lastKnownMargins() {
    static QMargins m;
    return m;
}

QMargins reportedMargins(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, Where where) : QObject(&window), where_(where) {
    watch_.setInterval(kFrameCheckMs);
    connect(&watch_, &QTimer::timeout, this, [this, &window] {
        if (!window.isVisible() || lookAgain(window) || ++checks_ >= kFrameChecks)
            watch_.stop();
    });
}

void WindowPlacement::install(QWidget& window, Buttons buttons, Where where) {
    UiTranslations::install();
    window.setWindowFlags(flagsFor(window.windowFlags() & Qt::WindowType_Mask, buttons));
    // Where Qt would draw its own title bar (a Wayland compositor without
    // decorations), a fixed-size dialog gets one with only its buttons.
    auto* dialog = qobject_cast<QDialog*>(&window);
    if (dialog && buttons != Buttons::MinMaxClose && window.layout() &&
        window.layout()->sizeConstraint() == QLayout::SetFixedSize)
        platform::TitleBar::installIfNeeded(*dialog);
    setProgramIcon(window);
    RadioTabStops::install(window);
    window.installEventFilter(new WindowPlacement(window, where));
}

void WindowPlacement::openAtPreferredSize(QWidget& window) {
    const QScreen* screen = screenFor(ownerOf(window));
    if (!screen)
        return;
    // Room for a title bar whose height is not known yet.
    const QMargins known = frameMarginsOf(window);
    const QMargins frame = known.isNull() ? QMargins(0, kTitleBarAllowance, 0, 0) : known;
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    window.resize(window.sizeHint().boundedTo(room).expandedTo(window.minimumSizeHint()));
}

Qt::WindowFlags WindowPlacement::flagsFor(Qt::WindowFlags type, Buttons buttons) {
    // Spelled out, so that no platform adds buttons of its own (decorations
    // drawn by Qt itself show what the flags allow).
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    switch (buttons) {
    case Buttons::Close:
        flags |= Qt::WindowCloseButtonHint;
        break;
    case Buttons::None:
        break;
    case Buttons::MinMaxClose:
        flags |= Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        break;
    }
    return flags;
}

const QWidget* WindowPlacement::ownerOf(const QWidget& window) {
    const QWidget* parent = window.parentWidget();
    const QWidget* owner = parent ? parent->window() : nullptr;
    return owner && owner->isVisible() ? owner : nullptr;
}

QScreen* WindowPlacement::screenFor(const QWidget* owner) {
    if (owner && owner->screen())
        return owner->screen();
    // Where the eye is: the screen under the pointer (a window system that
    // does not tell the pointer's place gives the first screen).
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

QRect WindowPlacement::centred(QSize size, const QRect& over, const QRect& available) {
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    // Inside the area where it fits; a frame larger than the area starts at
    // its top-left corner, so the title bar stays reachable.
    r.moveLeft(std::max(available.left(), std::min(r.left(), available.right() + 1 - r.width())));
    r.moveTop(std::max(available.top(), std::min(r.top(), available.bottom() + 1 - r.height())));
    return r;
}

QMargins WindowPlacement::frameMarginsOf(const QWidget& window) {
    const QMargins reported = reportedMargins(window);
    return reported.isNull() ? lastKnownMargins() : reported;
}

void WindowPlacement::place(QWidget& window) {
    const QWidget* owner = ownerOf(window);
    QScreen* screen = screenFor(owner);
    if (!screen)
        return;
    if (window.screen() != screen)
        window.setScreen(screen);
    const QRect available = screen->availableGeometry();
    placedMargins_ = frameMarginsOf(window);
    const QRect over = owner ? owner->frameGeometry() : available;
    const QRect frame = centred(window.size().grownBy(placedMargins_), over, available);
    putFrameAt(window, frame.topLeft());
    placedFrame_ = frame;
    placedSize_ = window.size();
}

void WindowPlacement::putFrameAt(QWidget& window, QPoint point) {
    // Before the window system has told the frame, the frame expected.
    const QMargins reported = reportedMargins(window);
    FitToScreen::moveFrameTo(window, point, reported.isNull() ? placedMargins_ : reported);
}

bool WindowPlacement::lookAgain(QWidget& window) {
    const QMargins reported = reportedMargins(window);
    if (reported.isNull())
        return false;
    lastKnownMargins() = reported;
    // The decoration is known now, and the window has its final size:
    // centre again with them, and put the frame where it was meant to go
    // if it went elsewhere. This runs only in the moment after the window
    // is shown, before anyone could have moved it.
    if (!fittedWithFrame_) {
        // Fitted to the screen with the frame it really has.
        fittedWithFrame_ = true;
        FitToScreen::fit(window);
    }
    if (where_ != Where::Centred)
        return true;
    if (reported != placedMargins_ || window.size() != placedSize_) {
        place(window);
        FitToScreen::fit(window);
        return false;
    }
    if (FitToScreen::frameOf(window).topLeft() != placedFrame_.topLeft() && corrections_ < kCorrections) {
        ++corrections_;
        putFrameAt(window, placedFrame_.topLeft());
        return false;
    }
    return true;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (!placed_) {
            placed_ = true;
            if (where_ == Where::Centred)
                place(*window);
        }
        FitToScreen::fit(*window);
        // The window manager frames the window once it is mapped, and tells
        // the frame's size a little later still: look again until it has.
        checks_ = 0;
        corrections_ = 0;
        fittedWithFrame_ = false;
        watch_.start();
        // A first look once the events of the showing are handled.
        QTimer::singleShot(0, this, [this, window] {
            if (window->isVisible() && lookAgain(*window))
                watch_.stop();
        });
    } else if (event->type() == QEvent::Hide) {
        watch_.stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs
