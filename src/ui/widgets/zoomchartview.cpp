/*
 * Turns mouse drags into zooming, restoring and sideways panning of a chart. A press records the
 * button and the starting point, moves redraw the band or scroll, and the release decides the
 * outcome and forgets the button.
 */
#include "ui/widgets/zoomchartview.h"

#include <QAbstractAxis>

#include "ui/widgets/colours.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>

namespace mirevo {

ZoomChartView::ZoomChartView(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand); // our own, with the restore gesture
}

QLabel *ZoomChartView::addCaption(const QString &text, const QFont &font, const QColor &colour, QPoint at)
{
    auto *label = new QLabel(text, this);
    label->setFont(font);
    setColour(label, QPalette::WindowText, colour);
    label->adjustSize();
    label->move(at);
    // Lets a drag begin on top of a caption.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The dragged range; a horizontal-only zoom spans the whole plot height.
QRect ZoomChartView::bandRect(const QPoint &to) const
{
    const QRectF plot = chart()->plotArea();
    const bool vertical = m_orientations & Qt::Vertical;
    const int top = vertical ? std::min(m_origin.y(), to.y()) : int(plot.top());
    const int bottom = vertical ? std::max(m_origin.y(), to.y()) : int(plot.bottom());
    // A drag may run either way: from x 100 to 60 the band still spans 60 to 100.
    return QRect(QPoint(std::min(m_origin.x(), to.x()), top), QPoint(std::max(m_origin.x(), to.x()), bottom));
}

void ZoomChartView::mousePressEvent(QMouseEvent *event)
{
    m_button = event->button();
    m_origin = m_last = event->position().toPoint();
    if (m_button == Qt::LeftButton) {
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
        m_band->setGeometry(bandRect(m_origin));
        m_band->show();
    }
    event->accept();
}

void ZoomChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The band is measured from the press, panning from the previous move: going from x 100 to 110
    // scrolls by -10, so the plot follows the pointer.
    if (m_button == Qt::LeftButton && m_band)
        m_band->setGeometry(bandRect(pos));
    else if (m_button == Qt::RightButton && m_panning)
        chart()->scroll(m_last.x() - pos.x(), 0);
    m_last = pos;
    event->accept();
}

void ZoomChartView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_button == Qt::LeftButton) {
        if (m_band)
            m_band->hide();
        // With a minimum drag of 10 and a press at x 100, a release at 110 or beyond zooms, at 90
        // or below restores, and anything between changes nothing.
        if (pos.x() >= m_origin.x() + m_minimumDrag) {
            const QRectF zoom = QRectF(bandRect(pos)).intersected(chart()->plotArea());
            if (zoom.width() > 0 && zoom.height() > 0)
                chart()->zoomIn(zoom);
        } else if (pos.x() <= m_origin.x() - m_minimumDrag) {
            chart()->zoomReset();
        }
    }
    m_button = Qt::NoButton;
    event->accept();
}

void keepAxisLabelsWhole(QChart *chart)
{
    // Reaches only the axes attached at the time of the call, so call it after adding them.
    for (QAbstractAxis *axis : chart->axes())
        axis->setTruncateLabels(false);
}

void replaceChart(QChartView *view, QChart *chart)
{
    QChart *previous = view->chart();
    view->setChart(chart);
    // setChart gives the old chart back to the caller, so it is deleted here, unless the same
    // chart was passed in and is still shown.
    if (previous != chart)
        delete previous;
}

} // namespace mirevo
