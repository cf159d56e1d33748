/*
 * Copies a 24-bit picture into a QImage and paints it from the top-left corner, clipped to the
 * inside of the frame. The owner sizes a picture by deviceBox(), and boxChanged after a resize is
 * its cue to supply another.
 */
#include "dialogs/widgets/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace dialogs {

QImage toQImage(const imaging::Image& image) {
    if (image.empty() || image.bitsPerPixel != 24)
        return {};
    QImage out(image.width, image.height, QImage::Format_RGB888);
    // Rows are copied singly because QImage pads each scan line to a multiple of four bytes: 5
    // pixels take 15 bytes but occupy 16.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.row(y), rowBytes);
    return out;
}

PictureView::PictureView(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

imaging::Size PictureView::deviceBox() const {
    const QSize size = contentsRect().size();
    // Rounding down keeps the picture within the view: 101 units at a scale of 1.25 are 126.25,
    // giving 126.
    const qreal scale = devicePixelRatioF();
    return {static_cast<int>(std::floor(size.width() * scale)),
            static_cast<int>(std::floor(size.height() * scale))};
}

void PictureView::setPicture(const imaging::Image& picture) {
    picture_ = toQImage(picture);
    // Marks the pixels as device pixels; at a scale of 2, a 600 pixel wide picture covers 300
    // units.
    picture_.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), picture_);
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    emit boxChanged();
}

} // namespace dialogs
