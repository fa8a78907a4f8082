#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

namespace mirevo {

// One page of a PDF as an image, scaled to the widget's width, with the question's area outlined in blue
// and its figure in orange. Dragging a rectangle with the mouse draws a new figure region: figureDrawn
// hands it over in the page's points.
class PdfPageView : public QWidget
{
    Q_OBJECT

public:
    explicit PdfPageView(QWidget *parent = nullptr);

    // The page image and the page's size in points.
    void setPage(const QImage &image, const QSizeF &points);
    void setAreas(const QList<QRectF> &areas, const QRectF &figure);
    void clear();
    bool hasPage() const { return !m_image.isNull(); }
    QRectF figure() const { return m_figure; }
    // Where a point of the page lands on the widget.
    QPointF toWidget(const QPointF &points) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void figureDrawn(const QRectF &points);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double scale() const; // widget pixels per point
    QPointF toPoints(const QPointF &widget) const;

    QImage m_image;
    QSizeF m_points;
    QList<QRectF> m_areas;
    QRectF m_figure;
    QPointF m_dragFrom;
    QRectF m_dragging; // widget pixels while the mouse is down
};

} // namespace mirevo
