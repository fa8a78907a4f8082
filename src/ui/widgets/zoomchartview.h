#pragma once

#include <QChartView>

class QLabel;
class QRubberBand;

namespace mirevo {

// A chart view that zooms by dragging with the left button: from left to right enlarges the dragged
// range, from right to left restores the full range. By default it zooms horizontally only and dragging
// with the right button slides the chart left or right; a chart may instead zoom into the dragged
// rectangle, or keep still under the right button.
class ZoomChartView : public QChartView
{
    Q_OBJECT

public:
    explicit ZoomChartView(QWidget *parent = nullptr);

    // Qt::Horizontal (the default) or Qt::Horizontal | Qt::Vertical.
    void setZoomOrientations(Qt::Orientations orientations) { m_orientations = orientations; }
    void setPanning(bool on) { m_panning = on; }
    // How far the mouse must move to the right before a drag zooms.
    void setMinimumDrag(int pixels) { m_minimumDrag = std::max(1, pixels); }
    // A caption drawn over the chart at a place of the view; mouse gestures pass through it.
    QLabel *addCaption(const QString &text, const QFont &font, const QColor &colour, QPoint at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect bandRect(const QPoint &to) const;

    QRubberBand *m_band = nullptr;
    QPoint m_origin;
    QPoint m_last;
    Qt::MouseButton m_button = Qt::NoButton;
    Qt::Orientations m_orientations = Qt::Horizontal;
    bool m_panning = true;
    int m_minimumDrag = 4;
};

// Puts chart into view, which owns it from then on, and deletes the chart the view had:
// QChartView::setChart only lets go of the old one (every view starts with an empty chart of its own).
void replaceChart(QChartView *view, QChart *chart);

// Every axis of the chart shows its labels whole: Qt Charts would otherwise cut a label that does not fit
// its share of the axis down to "…", which tells the learner nothing. Call once the axes are added.
void keepAxisLabelsWhole(QChart *chart);

} // namespace mirevo
