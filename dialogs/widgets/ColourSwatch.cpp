/*
 * Draws the current colour into a pixmap and shows it as the button's icon. A new colour and a
 * change of the enabled state both end in repaintSwatch, which builds the picture afresh from the
 * stored colour, the enabled state and the palette.
 */
#include "dialogs/widgets/ColourSwatch.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace dialogs {

ColourSwatch::ColourSwatch(QWidget* parent) : QToolButton(parent) {
    setIconSize(QSize(32, 14));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // It shows the colour; the ">>" beside it is the control that changes it.
    setFocusPolicy(Qt::NoFocus);
    repaintSwatch();
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ColourSwatch::toQColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

void ColourSwatch::setColour(std::uint32_t colour) {
    colour_ = colour & 0xFFFFFF;
    repaintSwatch();
}

void ColourSwatch::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        repaintSwatch();
}

void ColourSwatch::repaintSwatch() {
    const qreal scale = devicePixelRatioF();
    // The pixmap is sized in device pixels, 64 x 28 at scale 2, while the painter below still
    // works in 32 x 14 units.
    QPixmap swatch(iconSize() * scale);
    swatch.setDevicePixelRatio(scale);
    // A disabled swatch keeps its colour, faded, so the choice stays visible.
    QColor fill = toQColor(colour_);
    if (!isEnabled())
        fill.setAlphaF(0.4);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(QRect(QPoint(0, 0), iconSize()), fill);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so the full size would
    // lose its right and bottom edges.
    painter.drawRect(QRect(QPoint(0, 0), iconSize() - QSize(1, 1)));
    painter.end();
    setIcon(QIcon(swatch));
    setAccessibleDescription(fill.name());
}

} // namespace dialogs
