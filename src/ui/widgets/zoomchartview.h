#pragma once

#include <QChartView>

class QRubberBand;

namespace mirevo {

// A chart view that zooms and scrolls horizontally only: dragging with the left button from left to
// right enlarges the dragged range, dragging from right to left restores the full range, and dragging
// with the right button slides the chart left or right.
class ZoomChartView : public QChartView
{
    Q_OBJECT

public:
    explicit ZoomChartView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRubberBand *m_band = nullptr;
    QPoint m_origin;
    QPoint m_last;
    Qt::MouseButton m_button = Qt::NoButton;
};

} // namespace mirevo
