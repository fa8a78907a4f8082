#include "ui/widgets/zoomchartview.h"

#include <QMouseEvent>
#include <QRubberBand>

namespace mirevo {

ZoomChartView::ZoomChartView(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand); // our own, horizontal, with the restore gesture
}

void ZoomChartView::mousePressEvent(QMouseEvent *event)
{
    m_button = event->button();
    m_origin = m_last = event->position().toPoint();
    if (m_button == Qt::LeftButton) {
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
        const QRectF plot = chart()->plotArea();
        m_band->setGeometry(QRect(m_origin.x(), int(plot.top()), 0, int(plot.height())));
        m_band->show();
    }
    event->accept();
}

void ZoomChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_button == Qt::LeftButton && m_band) {
        const QRectF plot = chart()->plotArea();
        m_band->setGeometry(QRect(QPoint(std::min(m_origin.x(), pos.x()), int(plot.top())),
                                  QPoint(std::max(m_origin.x(), pos.x()), int(plot.bottom())))
                                .normalized());
    } else if (m_button == Qt::RightButton) {
        chart()->scroll(m_last.x() - pos.x(), 0);
    }
    m_last = pos;
    event->accept();
}

void ZoomChartView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_button == Qt::LeftButton) {
        if (m_band)
            m_band->hide();
        const QRectF plot = chart()->plotArea();
        if (pos.x() > m_origin.x() + 3) {
            const qreal left = std::max(plot.left(), qreal(m_origin.x()));
            const qreal right = std::min(plot.right(), qreal(pos.x()));
            if (right > left)
                chart()->zoomIn(QRectF(left, plot.top(), right - left, plot.height()));
        } else if (pos.x() < m_origin.x() - 3) {
            chart()->zoomReset();
        }
    }
    m_button = Qt::NoButton;
    event->accept();
}

} // namespace mirevo
