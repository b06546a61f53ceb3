#include "mainmenu/ProductIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hal::app {

namespace {
// The van on a 64 × 64 grid: a tall box body at the back, the cab in front (facing right),
// its window, a stripe along the body and two wheels.
QPixmap drawVan(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    const QColor outline(0x1f, 0x2d, 0x3d);
    const qreal pen = size <= 24 ? 2.5 : 1.5;  // small sizes need a bolder line to stay visible
    p.setPen(QPen(outline, pen));

    // Body.
    p.setBrush(QColor(0xf4, 0xf1, 0xe8));
    p.drawRoundedRect(QRectF(3, 12, 40, 34), 3, 3);
    // Stripe along the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x7a, 0x1f));
    p.drawRect(QRectF(4, 33, 38, 6));
    p.setPen(QPen(outline, pen));

    // Cab.
    QPainterPath cab;
    cab.moveTo(43, 22);
    cab.lineTo(53, 22);
    cab.lineTo(61, 33);
    cab.lineTo(61, 46);
    cab.lineTo(43, 46);
    cab.closeSubpath();
    p.setBrush(QColor(0x2a, 0x6f, 0xb8));
    p.drawPath(cab);
    // Cab window.
    QPainterPath window;
    window.moveTo(46, 25);
    window.lineTo(52, 25);
    window.lineTo(57, 32);
    window.lineTo(46, 32);
    window.closeSubpath();
    p.setBrush(QColor(0xcf, 0xe8, 0xff));
    p.drawPath(window);

    // Wheels.
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawEllipse(QPointF(15, 48), 7, 7);
    p.drawEllipse(QPointF(51, 48), 7, 7);
    p.setBrush(QColor(0xc8, 0xc8, 0xc8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(15, 48), 2.5, 2.5);
    p.drawEllipse(QPointF(51, 48), 2.5, 2.5);
    return pixmap;
}
}  // namespace

QIcon productIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawVan(size));
    return icon;
}

void applyProductIcon() { QApplication::setWindowIcon(productIcon()); }

}  // namespace hal::app
