/*
 * Paints the window backgrounds and the window icon in code, with no image files. Both backgrounds
 * are laid out in fixed design units on a canvas that scales them to the requested size and pixel
 * ratio, so the drawing helpers take and use design coordinates only. Later shapes cover earlier
 * ones, which makes the order of the drawing calls part of the picture. The icon has a 32-unit
 * grid of its own and is drawn once for each size.
 */
#include "classlib/art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace lancador::art {

namespace {

constexpr int artWidth = 800;
constexpr int artHeight = 600;

// A picture of `size` (in a window's units) with as many pixels as the screen gives it, and a
// painter on it that draws in the 800 x 600 units of the design: the design is stretched to the
// size as it is drawn, so the window shows the picture pixel for pixel, with no second pass to
// scale it.
struct Canvas {
    // The initialiser creates the image before the body begins painting on it.
    Canvas(const QSize& size, qreal devicePixelRatio)
        : image(pixelsFor(size, devicePixelRatio)) {
        // The painter counts the image's pixel ratio itself: what is left is the design's units
        // to the window's.
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF place = image.deviceIndependentSize();
        // Width and height scale separately, so a window that is not 4:3 stretches the design and
        // turns circles into ellipses.
        painter.scale(place.width() / artWidth, place.height() / artHeight);
    }
    static QImage pixelsFor(const QSize& size, qreal devicePixelRatio) {
        const qreal ratio = std::max<qreal>(1.0, devicePixelRatio);
        // Rounded up so that a fractional size is fully covered: 801 units at ratio 1.25 need
        // 1001.25 pixels and get 1002. The pixels start out undefined, so each background has to
        // fill the whole area first.
        QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        return image;
    }
    QImage done() {
        // Painting has to be finished before the image is handed out.
        painter.end();
        return image;
    }
    // Declared before the painter, so it is destroyed after it; the painter must not outlive the
    // image it draws on.
    QImage image;
    QPainter painter;
};

void drawCloud(QPainter& p, QPointF at, qreal scale) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // Offsets and radii share the scale, so the cloud keeps its shape. It reaches from 34 units
    // left of the given point to 92 right of it, times the scale.
    p.drawEllipse(at + QPointF(0, 10) * scale, 34 * scale, 20 * scale);
    p.drawEllipse(at + QPointF(30, 0) * scale, 30 * scale, 26 * scale);
    p.drawEllipse(at + QPointF(60, 10) * scale, 32 * scale, 20 * scale);
}

void drawSun(QPainter& p, QPointF centre, qreal radius) {
    p.setPen(QPen(QColor(255, 190, 40), 6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        // Each ray starts from the saved transform; without the save and restore the turns would
        // add up instead of being 30 degrees apart. For radius 42 the rays run from 50 to 66 units
        // from the centre.
        p.save();
        p.translate(centre);
        p.rotate(i * 30.0);
        p.drawLine(QPointF(radius + 8, 0), QPointF(radius + 24, 0));
        p.restore();
    }
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, QColor(255, 245, 120));
    glow.setColorAt(1, QColor(255, 205, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

void drawPennants(QPainter& p, qreal y) {
    const QColor colours[] = {QColor(239, 83, 80), QColor(255, 202, 40), QColor(102, 187, 106),
                              QColor(66, 165, 245), QColor(171, 71, 188)};
    p.setPen(QPen(QColor(120, 90, 60), 2));
    p.drawLine(QPointF(0, y), QPointF(artWidth, y));
    p.setPen(Qt::NoPen);
    int i = 0;
    // Flags are 30 wide and start every 40, leaving gaps of 10. The last of the 20 starts at 770
    // and ends right at the edge, 800.
    for (qreal x = 10; x < artWidth; x += 40, ++i) {
        QPainterPath flag;
        flag.moveTo(x, y);
        flag.lineTo(x + 30, y);
        flag.lineTo(x + 15, y + 28);
        flag.closeSubpath();
        p.setBrush(colours[i % 5]);
        p.drawPath(flag);
    }
}

void drawHills(QPainter& p) {
    QPainterPath back;
    back.moveTo(0, 500);
    back.cubicTo(180, 430, 320, 470, 430, 500);
    back.cubicTo(560, 440, 700, 450, artWidth, 490);
    // Taken down to the bottom corners, so that the fill covers everything below the ridge line.
    back.lineTo(artWidth, artHeight);
    back.lineTo(0, artHeight);
    back.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(129, 199, 132));
    p.drawPath(back);

    QPainterPath front;
    front.moveTo(0, 540);
    front.cubicTo(200, 500, 420, 560, 560, 530);
    front.cubicTo(660, 510, 740, 520, artWidth, 535);
    front.lineTo(artWidth, artHeight);
    front.lineTo(0, artHeight);
    front.closeSubpath();
    p.setBrush(QColor(76, 175, 80));
    p.drawPath(front);

    // A few flowers in the grass.
    const QColor petals[] = {QColor(255, 235, 59), QColor(244, 143, 177), QColor(255, 255, 255)};
    for (int i = 0; i < 14; ++i) {
        // The flowers run from x = 30 to 745 in three staggered rows, at 565, 574 and 583. Petals
        // reach 10 units from the centre, so the lowest end at 593, inside the picture.
        const QPointF c(30 + i * 55.0, 565 + (i % 3) * 9.0);
        p.setBrush(petals[i % 3]);
        for (int k = 0; k < 5; ++k) {
            p.save();
            p.translate(c);
            p.rotate(k * 72.0);
            p.drawEllipse(QPointF(0, -5), 3.5, 5);
            p.restore();
        }
        // Drawn after the petals to cover the point where they meet.
        p.setBrush(QColor(255, 152, 0));
        p.drawEllipse(c, 3, 3);
    }
}

} // namespace

QImage menuBackground(const QSize& size, qreal devicePixelRatio) {
    Canvas canvas(size, devicePixelRatio);
    QPainter& p = canvas.painter;
    QLinearGradient sky(0, 0, 0, artHeight);
    sky.setColorAt(0, QColor(129, 212, 250));
    sky.setColorAt(0.7, QColor(225, 245, 254));
    sky.setColorAt(1, QColor(240, 250, 255));
    // Comes first: it gives every pixel a value, and the rest is drawn over it.
    p.fillRect(QRectF(0, 0, artWidth, artHeight), sky);
    drawSun(p, QPointF(90, 85), 42);
    drawCloud(p, QPointF(560, 40), 1.2);
    drawCloud(p, QPointF(230, 150), 0.8);
    drawCloud(p, QPointF(650, 150), 0.7);
    drawPennants(p, 8);
    drawHills(p);
    return canvas.done();
}

QImage listBackground(const QSize& size, qreal devicePixelRatio) {
    Canvas canvas(size, devicePixelRatio);
    QPainter& p = canvas.painter;
    const QColor frame(144, 202, 249);
    const QColor frameDark(100, 170, 230);
    // The whole area is filled here, and what the tabs and the centre leave uncovered stays
    // visible as the frame.
    p.fillRect(QRectF(0, 0, artWidth, artHeight), frame);

    // Raised tabs: one behind the logo at the top centre, one behind the back button at the
    // bottom right. Positions follow the controls once the picture is stretched to the window.
    auto tab = [&p, &frameDark](const QRectF& r) {
        p.setPen(QPen(frameDark, 2));
        p.setBrush(QColor(187, 222, 251));
        p.drawRoundedRect(r, 12, 12);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.drawLine(r.topLeft() + QPointF(10, 3), r.topRight() + QPointF(-10, 3));
    };
    // Centred on x = 400, the middle of the design. It ends at y = 94, just short of the white
    // panel at 100; the lower tab starts at 535, below the panel's end at 530.
    tab(QRectF(322, 4, 156, 90));
    tab(QRectF(640, 535, 80, 44));

    // The white centre.
    p.setPen(QPen(frameDark, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(30, 100, 740, 430), 18, 18);
    return canvas.done();
}

QIcon windowIcon() {
    QIcon icon;
    // Drawn anew for each size from the same 32-unit design, so the small icon is not a shrunken
    // copy of the large one.
    for (int size : {16, 32}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels; clearing them leaves the area around the book and
        // star see-through.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        // An open book with a star above it.
        p.setPen(QPen(QColor(21, 101, 192), 1.5));
        p.setBrush(QColor(227, 242, 253));
        QPainterPath left;
        left.moveTo(16, 14);
        left.cubicTo(11, 11, 6, 11, 2, 13);
        left.lineTo(2, 29);
        left.cubicTo(6, 27, 11, 27, 16, 30);
        left.closeSubpath();
        p.drawPath(left);
        QPainterPath right;
        // The left page mirrored about the spine at x = 16: 11 becomes 21 and 2 becomes 30.
        right.moveTo(16, 14);
        right.cubicTo(21, 11, 26, 11, 30, 13);
        right.lineTo(30, 29);
        right.cubicTo(26, 27, 21, 27, 16, 30);
        right.closeSubpath();
        p.drawPath(right);
        QPainterPath star;
        // Ten corners 36 degrees apart alternate between the outer radius 7.5 and the inner 3.2.
        // The angle starts at -90 because y grows downwards, so the first corner is the top tip,
        // at (16, 0).
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2 == 0) ? 7.5 : 3.2;
            const qreal a = (-90 + i * 36) * 3.14159265 / 180;
            const QPointF pt(16 + r * std::cos(a), 7.5 + r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(QColor(230, 81, 0), 1));
        p.setBrush(QColor(255, 202, 40));
        p.drawPath(star);
        // Ends the painting before the image is read for the pixmap.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace lancador::art
