#include "classlib/tshape.h"

#include "classlib/delphicolor.h"

#include <QPainter>

TShape::TShape(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TShape::setPenColor(int color) {
    if (color == m_penColor)
        return;
    m_penColor = color;
    update();
}

void TShape::setPenWidth(int width) {
    if (width == m_penWidth)
        return;
    m_penWidth = width;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    if (m_penWidth <= 0)
        return;
    QPainter painter(this);
    QPen pen(lancador::colorFromDelphi(m_penColor), m_penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the outline; keep all of it inside the shape's own rectangle.
    const qreal half = m_penWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
