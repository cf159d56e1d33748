/*
 * Draws a picture with a crop selection over it and hands the mouse to model_, which keeps the
 * selection and its geometry. load() decodes a picture, turns it upright and gives the model its
 * full size; refit() then fits it to the widget and builds a plain and a darkened image.
 * paintEvent() merely combines those two, so moving the selection needs no new scaling. During
 * resizing quickImages() stands in, and a timer brings back the careful version from
 * rebuildImages(). Changes go to the owner as signals.
 */
#include "dialogs/crop/CFrameWndEx.h"

#include "dialogs/crop/CropViewImages.h"
#include "dialogs/crop/DisplayOrientation.h"
#include "engine/CFileManager.h"
#include "imaging/FormatCode.h"
#include "imaging/resample/FitSize.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

using dialogs::CropCursor;
using dialogs::ViewPoint;
using dialogs::ViewRect;

constexpr int kDashLength = 4;
// While the window is being resized the picture is scaled quickly; the
// careful scaling follows once the size has stayed put this long.
constexpr int kRefineDelayMs = 150;
// A fifth of each value is left outside the selection.
constexpr int kDarkenAlpha = 204;

ViewPoint pointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

QRect qRect(const ViewRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

Qt::CursorShape cursorShape(CropCursor cursor) {
    switch (cursor) {
    case CropCursor::NoEntry:
        return Qt::ForbiddenCursor;
    case CropCursor::Move:
        return Qt::SizeAllCursor;
    case CropCursor::ResizeHorizontal:
        return Qt::SizeHorCursor;
    case CropCursor::ResizeVertical:
        return Qt::SizeVerCursor;
    case CropCursor::ResizeNwSe:
        return Qt::SizeFDiagCursor;
    case CropCursor::ResizeNeSw:
        return Qt::SizeBDiagCursor;
    case CropCursor::Cross:
        break;
    }
    return Qt::CrossCursor;
}

QImage toQImage(const imaging::Image& image, qreal ratio) {
    QImage out(image.width, image.height, QImage::Format_RGB888);
    // Copied row by row because the two images may pad their rows differently: a row 5 pixels wide
    // holds 15 bytes, but QImage aligns it to 16.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.row(y), static_cast<std::size_t>(image.width) * 3);
    // Makes the image cover its size in widget units: 1200 pixels at a ratio of 1.5 are drawn 800
    // wide.
    out.setDevicePixelRatio(ratio);
    return out;
}

// Segments of 4 pixels, white and black by turns, along one edge; the
// count is the edge's length divided by 4, rounded.
void drawDashedEdge(QPainter& painter, QPoint from, QPoint to) {
    // The edges are horizontal or vertical, so one of the two terms is zero and the sum is the
    // length.
    const int length = std::abs(to.x() - from.x()) + std::abs(to.y() - from.y());
    // Whole segments only, so the line can end up to 2 pixels off the corner: a length of 10 gives
    // 3 segments and reaches 12, a length of 9 gives 2 and reaches 8.
    const int segments = static_cast<int>(std::lround(length / static_cast<double>(kDashLength)));
    const int sx = to.x() > from.x() ? 1 : to.x() < from.x() ? -1 : 0;
    const int sy = to.y() > from.y() ? 1 : to.y() < from.y() ? -1 : 0;
    const QPen pens[2] = {QPen(Qt::white, 1), QPen(Qt::black, 1)};
    for (int i = 0; i < segments; ++i) {
        painter.setPen(pens[i % 2]);
        const QPoint a(from.x() + sx * i * kDashLength, from.y() + sy * i * kDashLength);
        const QPoint b(from.x() + sx * (i + 1) * kDashLength, from.y() + sy * (i + 1) * kDashLength);
        painter.drawLine(a, b);
    }
}

} // namespace

CFrameWndEx::CFrameWndEx(const dialogs::CropToolbarQuery& toolbar, QWidget* parent)
    : QWidget(parent), model_(toolbar) {
    setMouseTracking(true);
    refineTimer_.setSingleShot(true);
    refineTimer_.setInterval(kRefineDelayMs);
    connect(&refineTimer_, &QTimer::timeout, this, [this] {
        rebuildImages();
        update();
    });
}

CFrameWndEx::~CFrameWndEx() = default;

bool CFrameWndEx::load(const std::string& path, engine::CFileManager& files, QSize decodeBox) {
    engine::PictureRecord record;
    int fullWidth = 0;
    int fullHeight = 0;
    // Answers the reader with the size to decode to, the picture fitted to decodeBox, so that a
    // large file need not be held in full.
    const auto target = [decodeBox](int width, int height, int& tw, int& th) {
        const imaging::Size fitted =
            imaging::fitSize({decodeBox.width(), decodeBox.height()}, {width, height});
        tw = fitted.width;
        th = fitted.height;
    };
    // Reset before reading, so a failed load keeps nothing of the previous picture.
    path_ = path;
    decoded_ = {};
    orientation_ = 1;
    if (!files.ReadPictureForTarget(path, record, target, fullWidth, fullHeight) || record.image.empty() ||
        fullWidth <= 0 || fullHeight <= 0) {
        // With no picture in the model, rebuildImages() just drops both images and paintEvent()
        // draws nothing over the background.
        model_.setPicture(0, 0);
        rebuildImages();
        update();
        return false;
    }
    // The size as the file has it, kept before the sides are swapped for display.
    storedWidth_ = fullWidth;
    storedHeight_ = fullHeight;
    // Shown upright, as every viewer shows it (the EXIF or TIFF orientation).
    orientation_ = record.orientation;
    decoded_ = dialogs::orientedForDisplay(std::move(record.image), orientation_);
    // The model works in upright coordinates: a stored 4000 x 3000 picture whose orientation swaps
    // the sides is announced as 3000 x 4000.
    if (dialogs::swapsSides(orientation_))
        std::swap(fullWidth, fullHeight);
    model_.setPicture(fullWidth, fullHeight);
    refit();
    return true;
}

void CFrameWndEx::clearSelection() {
    model_.clearSelection();
    update();
    emit selectionChanged();
}

void CFrameWndEx::refit() {
    // Must precede rebuildImages(), which reads the picture area that fit() lays out for the
    // current widget size.
    model_.fit(width(), height());
    rebuildImages();
    update();
}

void CFrameWndEx::quickImages() {
    const qreal ratio = devicePixelRatioF();
    builtRatio_ = ratio;
    const auto device = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    const ViewRect& area = model_.pictureArea();
    QImage canvas(device(width()), device(height()), QImage::Format_RGB888);
    // A widget without area, or a failed allocation, gives a null canvas; the previous images then
    // stay in place.
    if (canvas.isNull())
        return;
    canvas.fill(Qt::white);
    // Wraps the pixels of decoded_ without copying them, so it may be used only while decoded_ is
    // unchanged.
    const QImage picture(decoded_.pixels.data(), decoded_.width, decoded_.height,
                         static_cast<qsizetype>(decoded_.stride), QImage::Format_RGB888);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A QRect built from two points includes the second one, hence the - 1: edges 0 and 600 give a
    // width of 600.
    painter.drawImage(QRect(QPoint(device(area.left), device(area.top)),
                            QPoint(device(area.right) - 1, device(area.bottom) - 1)),
                      picture);
    painter.end();
    QImage dark = canvas.copy();
    QPainter darken(&dark);
    // Black at 204 of 255 leaves 51/255 of each value, so 200 becomes 40.
    darken.fillRect(dark.rect(), QColor(0, 0, 0, kDarkenAlpha));
    darken.end();
    // Set only after painting. The coordinates above are already device pixels, and a painter
    // opened on an image with a ratio would scale them once more.
    canvas.setDevicePixelRatio(ratio);
    dark.setDevicePixelRatio(ratio);
    viewImage_ = std::move(canvas);
    darkImage_ = std::move(dark);
}

void CFrameWndEx::rebuildImages() {
    const qreal ratio = devicePixelRatioF();
    // Noted before any early return, so paintEvent() does not rebuild again and again for the same
    // ratio.
    builtRatio_ = ratio;
    // Cleared first, so that each return below leaves null images, which paintEvent() checks for.
    viewImage_ = {};
    darkImage_ = {};
    if (!model_.hasPicture() || decoded_.empty() || width() <= 0 || height() <= 0)
        return;
    // Built at the screen's density so the picture stays sharp at any scale.
    const auto device = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    const ViewRect& area = model_.pictureArea();
    // Edges are rounded one by one, not the width: at a ratio of 1.25, left 3 and right 10 become
    // 4 and 13.
    const imaging::Rect deviceArea{device(area.left), device(area.top), device(area.right),
                                   device(area.bottom)};
    const dialogs::CropViewImages images =
        dialogs::buildCropViewImages(decoded_, device(width()), device(height()), deviceArea);
    if (images.plain.empty() || images.darkened.empty())
        return;
    viewImage_ = toQImage(images.plain, ratio);
    darkImage_ = toQImage(images.darkened, ratio);
}

void CFrameWndEx::paintEvent(QPaintEvent*) {
    // A window moved to a screen of another density is rebuilt for it.
    if (devicePixelRatioF() != builtRatio_)
        rebuildImages();
    if (!model_.hasPicture() || viewImage_.isNull())
        return;
    QPainter painter(this);
    const ViewRect selection = model_.selection();
    if (model_.showsHighlight()) {
        painter.drawImage(QPoint(0, 0), darkImage_);
        const QRect target = qRect(selection);
        const qreal r = viewImage_.devicePixelRatio();
        // The target is in widget units, the source in image pixels: at a ratio of 1.5, a
        // selection at 10, 20 of 100 x 40 is taken from 15, 30 with 150 x 60.
        const QRectF source(target.x() * r, target.y() * r, target.width() * r, target.height() * r);
        painter.drawImage(QRectF(target), viewImage_, source);
    } else {
        painter.drawImage(QPoint(0, 0), viewImage_);
    }
    if (model_.showsOutline() && !selection.empty()) {
        const QPoint tl(selection.left, selection.top);
        const QPoint tr(selection.right, selection.top);
        const QPoint br(selection.right, selection.bottom);
        const QPoint bl(selection.left, selection.bottom);
        // Opposite edges are drawn in the same direction, so their white and black segments line
        // up.
        drawDashedEdge(painter, tl, tr);
        drawDashedEdge(painter, tr, br);
        drawDashedEdge(painter, bl, br);
        drawDashedEdge(painter, tl, bl);
    }
    // Black-edged white squares stay visible on dark and light pictures.
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    for (const auto& handle : model_.handleRects())
        if (handle)
            painter.drawRect(qRect(*handle));
}

void CFrameWndEx::resizeEvent(QResizeEvent*) {
    // Without an image to replace, the careful build is done at once instead of after the delay.
    if (viewImage_.isNull() || decoded_.empty()) {
        refit();
        return;
    }
    model_.fit(width(), height());
    quickImages();
    // Starting a running timer begins its 150 ms anew, so steady resizing puts off rebuildImages()
    // until a pause.
    refineTimer_.start();
    update();
}

void CFrameWndEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    model_.press(pointOf(event));
    update();
}

void CFrameWndEx::mouseMoveEvent(QMouseEvent* event) {
    const ViewPoint p = pointOf(event);
    // A move event names no single button, so the held ones are tested. Mouse tracking also brings
    // moves with no button down, which just update the cursor.
    if (event->buttons() & Qt::LeftButton) {
        report(model_.drag(p));
        update();
    }
    updateCursor(p);
}

void CFrameWndEx::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const ViewPoint p = pointOf(event);
    // The final size goes out before selectionChanged(), so a listener to both has the size first.
    report(model_.release(p));
    update();
    updateCursor(p);
    emit selectionChanged();
}

void CFrameWndEx::updateCursor(ViewPoint p) {
    if (!model_.hasPicture()) {
        unsetCursor();
        return;
    }
    setCursor(cursorShape(model_.cursorAt(p)));
}

void CFrameWndEx::report(const std::optional<dialogs::CropSize>& size) {
    if (size)
        emit sizeChanged(*size);
}
