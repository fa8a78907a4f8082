#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QAbstractBarSeries>
#include <QBarSet>

#include <functional>

class QChart;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace mirevo {

// The value of each bar written above it, on a white background, drawn by hand because the chart's own
// labels know no thousands separator and are cut off at the plot's edge. A label stays inside the plot
// area, and a label that would touch one already placed to its left is left out (zooming in brings it
// back). The labels follow zooming, scrolling and resizing.
class BarValueLabels : public QObject
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    BarValueLabels(QChart *chart, Format format, QObject *parent = nullptr);

    // Labels the bars of one set of the series; replaces the labels of an earlier set.
    void show(QAbstractBarSeries *series, QBarSet *set);
    // Each bar's label, in bar order; a label left out is hidden.
    const QList<QGraphicsRectItem *> &labels() const { return m_labels; }
    static QGraphicsSimpleTextItem *textOf(const QGraphicsRectItem *label);

public slots:
    void place();

private:
    void clear();

    QChart *m_chart;
    Format m_format;
    // The chart deletes its series when it is rebuilt: never follow a stale one.
    QPointer<QAbstractBarSeries> m_series;
    QPointer<QBarSet> m_set;
    QList<QGraphicsRectItem *> m_labels;
    QList<QMetaObject::Connection> m_axisConnections;
};

} // namespace mirevo
