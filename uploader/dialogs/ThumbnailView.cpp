/*
 * Stores one image and paints from it; setting a thumbnail only schedules the paint event.
 */
#include "uploader/dialogs/ThumbnailView.h"

#include <QPainter>

namespace tessaport {

ThumbnailView::ThumbnailView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void ThumbnailView::SetThumbnail(QImage thumbnail) {
    thumbnail_ = std::move(thumbnail);
    update();
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class paints, since a widget allows
        // only one active painter at a time.
        QPainter painter(this);
        const QRect inside = contentsRect();
        if (thumbnail_.isNull())
            painter.fillRect(inside, Qt::white);
        else
            painter.drawImage(inside.topLeft(), thumbnail_);
    }
    QFrame::paintEvent(event);
}

} // namespace tessaport
