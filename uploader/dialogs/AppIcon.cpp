/*
 * Draws one symbol with vector shapes and returns it as an icon or a picture. Both public methods
 * make a transparent pixmap and let paintSymbol fill it. Coordinates are fractions of a square's
 * side, so the proportions hold at every size, and nothing is kept between calls.
 */
#include "uploader/dialogs/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessaport {

namespace {

// A photo card with an arrow going up: the same drawing at every size.
void paintSymbol(QPainter& painter, const QRectF& area) {
    // The largest centred square keeps the symbol undistorted: an area of 64 x 48 gives s = 48 and
    // a box that starts 8 to the right of the area's left edge.
    const qreal s = std::min(area.width(), area.height());
    const QRectF box(area.center().x() - s / 2, area.center().y() - s / 2, s, s);

    QLinearGradient back(box.topLeft(), box.bottomRight());
    back.setColorAt(0, QColor(0x2b, 0x7c, 0xd3));
    back.setColorAt(1, QColor(0x17, 0x4a, 0x8c));
    // Holds for every shape below: none has an outline, and each sets only its own brush. Later
    // shapes cover earlier ones, so the order of drawing matters.
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(box, s * 0.18, s * 0.18);

    // The photo: a white card with a hill and a sun.
    const QRectF card(box.left() + s * 0.16, box.top() + s * 0.36, s * 0.52, s * 0.44);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, s * 0.04, s * 0.04);
    QPainterPath hill;
    hill.moveTo(card.left() + s * 0.04, card.bottom() - s * 0.04);
    hill.lineTo(card.left() + s * 0.20, card.top() + s * 0.18);
    hill.lineTo(card.left() + s * 0.32, card.bottom() - s * 0.14);
    hill.lineTo(card.left() + s * 0.38, card.bottom() - s * 0.20);
    hill.lineTo(card.right() - s * 0.04, card.bottom() - s * 0.04);
    hill.closeSubpath();
    painter.setBrush(QColor(0x3c, 0xa0, 0x55));
    painter.drawPath(hill);
    painter.setBrush(QColor(0xf2, 0xb1, 0x2f));
    painter.drawEllipse(QPointF(card.right() - s * 0.12, card.top() + s * 0.11), s * 0.055, s * 0.055);

    // The arrow, up and to the right of the card.
    QPainterPath arrow;
    // The shaft spans 0.66 to 0.78 of the side and the card ends at 0.68, so the arrow overlaps
    // the card and must be painted last.
    const qreal cx = box.left() + s * 0.72;
    arrow.moveTo(cx, box.top() + s * 0.12);
    arrow.lineTo(cx + s * 0.16, box.top() + s * 0.32);
    arrow.lineTo(cx + s * 0.06, box.top() + s * 0.32);
    arrow.lineTo(cx + s * 0.06, box.top() + s * 0.56);
    arrow.lineTo(cx - s * 0.06, box.top() + s * 0.56);
    arrow.lineTo(cx - s * 0.06, box.top() + s * 0.32);
    arrow.lineTo(cx - s * 0.16, box.top() + s * 0.32);
    arrow.closeSubpath();
    painter.setBrush(QColor(0xff, 0xd5, 0x4f));
    painter.drawPath(arrow);
}

QPixmap symbol(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; clearing it also leaves the area outside the rounded
    // corners see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(0, 0, size, size));
    return pixmap;
}

} // namespace

QIcon AppIcon::Icon() {
    // Each size is drawn afresh, not scaled from one pixmap, which keeps small icons sharper.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(symbol(size));
    return icon;
}

QPixmap AppIcon::ConnectPicture(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(0, 0, width, height));
    return pixmap;
}

} // namespace tessaport
