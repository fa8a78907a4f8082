/*
 * Paints one PDF page fitted to the widget's width and turns a mouse drag on it into a rectangle
 * in the page's points. Areas and figure are kept in points and multiplied by scale() at each
 * paint; the rectangle being dragged stays in widget pixels until the button is released, when
 * toPoints divides by the same factor. A drag does not change m_figure itself: the new region is
 * outlined once it comes back through setAreas.
 */
#include "ui/pdfimport/pdfpageview.h"

#include "ui/widgets/colours.h"

#include <QMouseEvent>
#include <QPainter>

namespace mirevo {

PdfPageView::PdfPageView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::CrossCursor);
    setToolTip(QStringLiteral("ドラッグして図の範囲を指定します"));
}

// Areas and figure set for the page before stay in place, so setAreas has to follow when the page
// changes.
void PdfPageView::setPage(const QImage &image, const QSizeF &points)
{
    m_image = image;
    m_points = points;
    setMinimumHeight(heightForWidth(width()));
    updateGeometry();
    update();
}

void PdfPageView::setAreas(const QList<QRectF> &areas, const QRectF &figure)
{
    m_areas = areas;
    m_figure = figure;
    update();
}

// m_points is kept, so the widget holds its height while no page is shown.
void PdfPageView::clear()
{
    m_image = {};
    m_areas.clear();
    m_figure = {};
    update();
}

QSize PdfPageView::sizeHint() const
{
    return {560, heightForWidth(560)};
}

// The height follows from the page's proportions; without a page size, 595 x 842 stands in and
// also avoids a division by zero. A width of 560 then gives 560 * 842 / 595, cut to 792.
int PdfPageView::heightForWidth(int width) const
{
    const QSizeF page = m_points.isEmpty() ? QSizeF(595, 842) : m_points;
    return int(width * page.height() / page.width());
}

double PdfPageView::scale() const
{
    if (m_points.isEmpty())
        return 1;
    return width() / m_points.width();
}

void PdfPageView::resizeEvent(QResizeEvent *event)
{
    // The page fills the width and the scroll area around it scrolls down the page.
    setMinimumHeight(heightForWidth(width()));
    QWidget::resizeEvent(event);
}

QPointF PdfPageView::toWidget(const QPointF &points) const
{
    return points * scale();
}

QPointF PdfPageView::toPoints(const QPointF &widget) const
{
    return widget / scale();
}

void PdfPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_image.isNull())
        return;
    const double s = scale();
    const QRectF page(0, 0, m_points.width() * s, m_points.height() * s);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(page, m_image);
    p.setPen(QPen(palette().dark().color(), 1));
    // One pixel less each way, or the right and bottom lines would fall just outside the widget.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kPdfAreaColour, 2));
    for (const QRectF &area : std::as_const(m_areas))
        p.drawRect(QRectF(area.topLeft() * s, area.size() * s));
    if (!m_figure.isNull()) {
        p.setPen(QPen(kPdfFigureColour, 2, Qt::DashLine));
        p.drawRect(QRectF(m_figure.topLeft() * s, m_figure.size() * s));
    }
    if (!m_dragging.isNull()) {
        p.setPen(QPen(kPdfFigureColour, 1));
        p.setBrush(QColor(kPdfFigureColour.red(), kPdfFigureColour.green(), kPdfFigureColour.blue(), 40));
        p.drawRect(m_dragging);
    }
}

void PdfPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    m_dragFrom = event->position();
    m_dragging = QRectF(m_dragFrom, QSizeF(0, 0));
}

void PdfPageView::mouseMoveEvent(QMouseEvent *event)
{
    // Both are null when no drag is under way; right after the press only m_dragFrom is set, as
    // the rectangle still has no size.
    if (m_dragging.isNull() && m_dragFrom.isNull())
        return;
    m_dragging = QRectF(m_dragFrom, event->position()).normalized();
    update();
}

void PdfPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    const QRectF dragged = QRectF(m_dragFrom, event->position()).normalized();
    m_dragging = {};
    m_dragFrom = {};
    update();
    // A click is no figure: a region must be a few points each way.
    const QRectF points = QRectF(toPoints(dragged.topLeft()), toPoints(dragged.bottomRight()))
                              .intersected(QRectF(QPointF(0, 0), m_points));
    if (points.width() >= 8 && points.height() >= 8)
        emit figureDrawn(points);
}

} // namespace mirevo
