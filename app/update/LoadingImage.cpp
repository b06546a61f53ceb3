/*
 * Draws twelve spokes around the widget's centre, each turned 30° from the last. Every 80 ms the
 * timer moves the darkest spoke one place and repaints. paintEvent fades each other spoke by how
 * far it trails.
 */
#include "update/LoadingImage.h"

#include <QPainter>

namespace hal::app {

namespace {
constexpr int kSpokes = 12;
}

LoadingImage::LoadingImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loading"));
    setFixedSize(sizeHint());
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    m_timer.start(80);
}

void LoadingImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = qMin(width(), height()) / 2.0;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(1.0 - double(age) / kSpokes);
        p.setPen(QPen(colour, radius / 5.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        p.rotate(360.0 / kSpokes);
    }
}

}  // namespace hal::app
