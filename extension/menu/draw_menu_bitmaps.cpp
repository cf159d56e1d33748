// Draws the ten 14 x 14 menu bitmaps into PNG files and, given a second
// folder, the program's window icon in several sizes. Run once by hand
// (target draw_menu_bitmaps) after changing a picture; the PNGs it writes
// are committed and compiled into the libraries as resources.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSize = 14;
// Drawn at four times the size and scaled down, so edges get even coverage.
constexpr int kScale = 4;

const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kBlue(0x1f, 0x6f, 0xc0);
const QColor kSky(0x6c, 0xb4, 0xf0);
const QColor kOrange(0xf0, 0x8a, 0x1c);
const QColor kGold(0xe8, 0xb0, 0x30);
const QColor kGreen(0x3f, 0xa3, 0x4d);
const QColor kPaper(0xfb, 0xfb, 0xf8);

QPen pen(const QColor& colour, double width) {
    QPen p(colour, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void arrowHead(QPainter& p, QPointF tip, QPointF from, double size, const QColor& colour) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * size;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, base + n * size * 0.75, base - n * size * 0.75}));
}

void drawLumetra(QPainter& p) {
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, kSky);
    g.setColorAt(1, kBlue);
    p.setPen(pen(kBlue.darker(130), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.9, 0.9, 12.2, 12.2), 3, 3);
    // An aperture of six blades around a bright centre.
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(7, 7), 4.2, 4.2);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(7, 7), 2.2, 2.2);
    p.setPen(pen(kBlue, 0.7));
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        p.drawLine(QPointF(7 + 2.2 * std::cos(a), 7 + 2.2 * std::sin(a)),
                   QPointF(7 + 4.2 * std::cos(a + 0.7), 7 + 4.2 * std::sin(a + 0.7)));
    }
}

void drawRotate(QPainter& p) {
    // A quarter turn clockwise: the circle runs round from the top and ends
    // on the left with its head pointing up into the gap.
    constexpr double r = 4.4;
    constexpr double startDeg = 100;
    constexpr double spanDeg = -285;
    p.setPen(pen(kBlue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(7 - r, 7.3 - r, 2 * r, 2 * r), int(startDeg * 16), int(spanDeg * 16));
    const double end = (startDeg + spanDeg) * M_PI / 180.0;
    const QPointF at(7 + r * std::cos(end), 7.3 - r * std::sin(end));
    const QPointF along(std::sin(end), std::cos(end));
    arrowHead(p, at + along * 2.6, at - along, 3.3, kOrange);
}

void drawResize(QPainter& p) {
    p.setPen(pen(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    QPen dashed = pen(kInk, 0.9);
    dashed.setDashPattern({1.5, 1.3});
    p.setPen(dashed);
    p.drawRect(QRectF(1.5, 1.5, 11, 11));
    p.setPen(pen(kBlue.darker(120), 0.8));
    p.setBrush(kSky);
    p.drawRect(QRectF(1.5, 7.5, 5, 5));
    p.setPen(pen(kOrange, 1.6));
    p.drawLine(QPointF(6, 8), QPointF(10.6, 3.4));
    arrowHead(p, QPointF(12.3, 1.7), QPointF(7, 7), 3.6, kOrange);
}

void drawCaption(QPainter& p) {
    p.setPen(pen(kGold.darker(140), 0.8));
    p.setBrush(kGold);
    p.drawRect(QRectF(0.9, 0.9, 12.2, 12.2));
    // The picture inside the frame: sky, a hill and the sun.
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(QRectF(3, 3, 8, 8));
    p.setBrush(kGreen);
    QPainterPath hill;
    hill.moveTo(3, 11);
    hill.lineTo(3, 8.5);
    hill.quadTo(6, 5.8, 11, 8.8);
    hill.lineTo(11, 11);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(8.8, 5.0), 1.1, 1.1);
    // The caption line along the bottom of the frame.
    p.setPen(pen(kInk, 1.0));
    p.drawLine(QPointF(4, 12.1), QPointF(10, 12.1));
}

void drawEffects(QPainter& p) {
    p.setPen(pen(kInk, 2.0));
    p.drawLine(QPointF(2, 12), QPointF(8.2, 5.8));
    p.setPen(pen(kPaper, 1.0));
    p.drawLine(QPointF(7.2, 6.8), QPointF(8.2, 5.8));
    auto star = [&](QPointF c, double r, const QColor& colour) {
        QPolygonF s;
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4 - M_PI / 2;
            const double rr = (i % 2 == 0) ? r : r * 0.38;
            s << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(s);
    };
    star(QPointF(10.3, 3.7), 3.6, kOrange);
    star(QPointF(4.2, 3.0), 1.9, kGold);
    star(QPointF(11.6, 9.6), 1.9, kSky.darker(115));
}

void drawRename(QPainter& p) {
    p.setPen(pen(kInk, 0.9));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(0.9, 3.4, 12.2, 7.2), 1.2, 1.2);
    p.setPen(pen(kInk, 1.1));
    p.drawLine(QPointF(3, 7), QPointF(4.6, 7));
    p.drawLine(QPointF(5.8, 7), QPointF(7.4, 7));
    // The text cursor, taller than the field.
    p.setPen(pen(kBlue, 1.3));
    p.drawLine(QPointF(10, 1.8), QPointF(10, 12.2));
    p.drawLine(QPointF(8.8, 1.5), QPointF(11.2, 1.5));
    p.drawLine(QPointF(8.8, 12.5), QPointF(11.2, 12.5));
}

void drawConvert(QPainter& p) {
    p.setPen(pen(kBlue, 1.7));
    p.drawLine(QPointF(1.8, 4.2), QPointF(9.2, 4.2));
    arrowHead(p, QPointF(12.6, 4.2), QPointF(1.8, 4.2), 3.6, kBlue);
    p.setPen(pen(kOrange, 1.7));
    p.drawLine(QPointF(12.2, 9.8), QPointF(4.8, 9.8));
    arrowHead(p, QPointF(1.4, 9.8), QPointF(12.2, 9.8), 3.6, kOrange);
}

void drawCrop(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawRect(QRectF(4, 4, 6, 6));
    p.setPen(pen(kInk, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(3.8, 1), QPointF(3.8, 10.2), QPointF(13, 10.2)}));
    p.drawPolyline(QPolygonF({QPointF(1, 3.8), QPointF(10.2, 3.8), QPointF(10.2, 13)}));
}

void drawUpload(QPainter& p) {
    // A tray with the arrow leaving it.
    p.setPen(pen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({QPointF(1.4, 8.5), QPointF(1.4, 12.4), QPointF(12.6, 12.4), QPointF(12.6, 8.5)}));
    p.setPen(pen(kBlue, 2.0));
    p.drawLine(QPointF(7, 10.2), QPointF(7, 5));
    arrowHead(p, QPointF(7, 0.9), QPointF(7, 10), 4.2, kBlue);
}

void drawStrip(QPainter& p) {
    // A location pin, struck through.
    QPainterPath pin;
    pin.moveTo(6.2, 12.8);
    pin.cubicTo(4.4, 9.6, 2.0, 7.6, 2.0, 5.2);
    pin.arcTo(QRectF(2.0, 1.0, 8.4, 8.4), 180, -180);
    pin.cubicTo(10.4, 7.6, 8.0, 9.6, 6.2, 12.8);
    p.setPen(pen(kInk, 0.9));
    p.setBrush(kSky);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(6.2, 5.2), 1.6, 1.6);
    p.setPen(pen(QColor(0xd0, 0x30, 0x30), 1.8));
    p.drawLine(QPointF(1.6, 12.4), QPointF(12.6, 1.6));
}

// Draws `draw` (made for a 14 x 14 square) at `size` x `size`.
bool write(const QString& folder, const QString& name, const std::function<void(QPainter&)>& draw,
           int size = kSize) {
    QImage big(size * kScale, size * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(double(size) * kScale / kSize, double(size) * kScale / kSize);
        draw(p);
    }
    const QImage small = big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    const QString path = folder + "/" + name + ".png";
    if (!small.save(path, "PNG")) {
        std::fprintf(stderr, "draw_menu_bitmaps: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw_menu_bitmaps MENU_FOLDER [ICON_FOLDER]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = write(folder, "lumetra", drawLumetra) && write(folder, "rotate", drawRotate) &&
              write(folder, "resize", drawResize) && write(folder, "caption", drawCaption) &&
              write(folder, "effects", drawEffects) && write(folder, "rename", drawRename) &&
              write(folder, "convert", drawConvert) && write(folder, "crop", drawCrop) &&
              write(folder, "upload", drawUpload) && write(folder, "strip", drawStrip);
    // The window icon: the menu's program bitmap, drawn at each size a
    // desktop asks for rather than scaled up from 14 pixels.
    if (argc == 3) {
        const QString icons = QString::fromLocal8Bit(argv[2]);
        for (const int size : {16, 24, 32, 48, 64, 128})
            ok = ok && write(icons, QStringLiteral("lumetra-%1").arg(size), drawLumetra, size);
    }
    return ok ? 0 : 1;
}
