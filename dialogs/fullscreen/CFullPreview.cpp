/*
 * Takes a picture through two stages: prepare() decodes the current file, and refresh() turns the
 * decoded picture into the placed screen image that paintEvent draws. Keys and the wheel change
 * the index through showIndex, which leads back to prepare(). open() has to come first, since it
 * measures the screen that both stages work to. Sizes and places are held in device pixels and
 * turned into Qt's logical units for painting.
 */
#include "dialogs/fullscreen/CFullPreview.h"

#include "dialogs/preview/PreviewPictures.h"
#include "dialogs/widgets/PictureView.h"
#include "dialogs/widgets/ProgramIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <cmath>

namespace {

// The wait cursor while a picture is being prepared.
class WaitCursor {
public:
    // Qt stacks override cursors, so each one set needs exactly one restore. Copying is ruled out
    // because a copy would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// A start index past the end falls back to the first picture. The check reads files_, which is
// declared before current_ and so already holds the moved list.
CFullPreview::CFullPreview(QWidget& owner, Mode mode, std::vector<std::string> files, std::size_t current,
                           Composer composer)
    : QWidget(&owner, Qt::Window | Qt::FramelessWindowHint), mode_(mode), files_(std::move(files)),
      current_(current < files_.size() ? current : 0), composer_(std::move(composer)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // paintEvent fills the whole window itself, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(owner.windowTitle());
    dialogs::setProgramIcon(*this);
}

CFullPreview::~CFullPreview() = default;

void CFullPreview::open() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
        // Qt gives the geometry in logical units: a width of 1280 at a ratio of 1.5 is 1920 device
        // pixels.
        const qreal scale = screen->devicePixelRatio();
        screen_ = {static_cast<int>(std::lround(screen->geometry().width() * scale)),
                   static_cast<int>(std::lround(screen->geometry().height() * scale))};
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
    // Must follow the measuring above, because the decoding and the composing both use screen_.
    prepare();
}

void CFullPreview::refresh() {
    // Without a composer the decoded picture is simply centred on the screen.
    shown_ = composer_ ? composer_(decoded_, screen_) : dialogs::preview::centredOnScreen(decoded_, screen_);
    image_ = dialogs::toQImage(shown_.image);
    // Marks the image as already being in device pixels, so that Qt does not enlarge it again on a
    // scaled display.
    image_.setDevicePixelRatio(screen() ? screen()->devicePixelRatio() : 1.0);
    update();
}

void CFullPreview::showIndex(std::size_t index) {
    // Stops a needless decode when the target is the picture already shown, and also covers an
    // empty list for showFirst().
    if (files_.size() < 2 || index == current_)
        return;
    current_ = index;
    prepare();
}

void CFullPreview::showPrevious() {
    if (!files_.empty())
        showIndex(current_ == 0 ? files_.size() - 1 : current_ - 1);
}

void CFullPreview::showNext() {
    if (!files_.empty())
        showIndex(current_ + 1 >= files_.size() ? 0 : current_ + 1);
}

void CFullPreview::showFirst() {
    showIndex(0);
}

void CFullPreview::showLast() {
    if (!files_.empty())
        showIndex(files_.size() - 1);
}

void CFullPreview::prepare() {
    WaitCursor wait;
    // Emptied first, so that with no file at the index the composer gets an empty picture and not
    // the previous one.
    decoded_ = {};
    if (current_ < files_.size()) {
        if (mode_ == Mode::Caption)
            decoded_ = dialogs::preview::decodePicture(files_[current_]);
        else
            decoded_ = dialogs::preview::decodeFitted(files_[current_], screen_).image;
    }
    refresh();
}

void CFullPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        showPrevious();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        showNext();
        break;
    case Qt::Key_Home:
        showFirst();
        break;
    case Qt::Key_End:
        showLast();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // With WA_DeleteOnClose the window is deleted later, from the event loop, so this handler
        // can still finish after close().
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Leaves before accept(), so the base class decides what becomes of a key that is not used
        // here.
        return;
    }
    event->accept();
}

void CFullPreview::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // Rolled towards the user (a negative delta) goes on to the next picture.
    if (delta < 0)
        showNext();
    else if (delta > 0)
        showPrevious();
    event->accept();
}

void CFullPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void CFullPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull())
        return;
    // The place is in device pixels but the painter works in logical units: a left of 300 at a
    // ratio of 1.5 is drawn at 200.
    const qreal scale = image_.devicePixelRatio();
    painter.drawImage(QPointF(shown_.rect.left / scale, shown_.rect.top / scale), image_);
}
