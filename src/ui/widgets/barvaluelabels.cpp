/*
 * Writes a formatted value over each bar of one QBarSet, as white boxes with text that are child
 * items of the chart. show() drops the previous labels and axis connections, creates one box per
 * value in bar order and calls place(). place() only moves, shows or hides those boxes, and runs
 * again when the plot area or the range of an attached value or category axis changes. Index i
 * must mean the same bar in m_labels and in the set.
 */
#include "ui/widgets/barvaluelabels.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBrush>
#include <QChart>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QValueAxis>

namespace mirevo {

namespace {
constexpr qreal kPadding = 2;  // white space around a label's text
constexpr qreal kGap = 3;      // between a bar's top and its label
constexpr qreal kLabelZ = 100; // above the bars and the grid
} // namespace

BarValueLabels::BarValueLabels(QChart *chart, Format format, QObject *parent)
    : QObject(parent), m_chart(chart), m_format(std::move(format))
{
    connect(chart, &QChart::plotAreaChanged, this, &BarValueLabels::place);
}

QGraphicsSimpleTextItem *BarValueLabels::textOf(const QGraphicsRectItem *label)
{
    return static_cast<QGraphicsSimpleTextItem *>(label->childItems().value(0));
}

void BarValueLabels::clear()
{
    // Deleting a box also deletes its text, which is its child item, and takes both off the chart.
    qDeleteAll(m_labels);
    m_labels.clear();
    // Otherwise repeated show() calls on the same axes would pile up place() calls for each range
    // change.
    for (const auto &c : std::as_const(m_axisConnections))
        disconnect(c);
    m_axisConnections.clear();
}

void BarValueLabels::show(QAbstractBarSeries *series, QBarSet *set)
{
    clear();
    m_series = series;
    m_set = set;
    // Zooming and scrolling move the axes' ranges, not the plot area.
    for (QAbstractAxis *axis : series->attachedAxes()) {
        if (auto *values = qobject_cast<QValueAxis *>(axis))
            m_axisConnections << connect(values, &QValueAxis::rangeChanged, this, &BarValueLabels::place);
        else if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            m_axisConnections << connect(categories, &QBarCategoryAxis::rangeChanged, this, &BarValueLabels::place);
    }
    const QFont font = m_chart->font();
    for (int i = 0; i < set->count(); ++i) {
        auto *box = new QGraphicsRectItem(m_chart);
        box->setBrush(Qt::white);
        box->setPen(Qt::NoPen);
        box->setZValue(kLabelZ);
        auto *text = new QGraphicsSimpleTextItem(m_format(set->at(i)), box);
        text->setFont(font);
        text->setBrush(Qt::black);
        m_labels << box;
    }
    place();
}

void BarValueLabels::place()
{
    // The QPointers turn null once the series or set is deleted; the labels then stay as they
    // were.
    if (!m_series || !m_set)
        return;
    const QRectF plot = m_chart->plotArea();
    QRectF lastShown;
    for (int i = 0; i < m_labels.size() && i < m_set->count(); ++i) {
        QGraphicsRectItem *box = m_labels[i];
        QGraphicsSimpleTextItem *text = textOf(box);
        const QPointF top = m_chart->mapToPosition(QPointF(i, m_set->at(i)), m_series);
        // A bar scrolled or zoomed out of view keeps no label.
        if (plot.isEmpty() || top.x() < plot.left() || top.x() > plot.right()) {
            box->hide();
            continue;
        }
        const QSizeF size = text->boundingRect().size() + QSizeF(2 * kPadding, 2 * kPadding);
        // Text of 30 by 12 gives a 34 by 16 box; over a bar top at (100, 50) it spans x 83 to 117
        // and y 31 to 47.
        QRectF r(QPointF(top.x() - size.width() / 2, top.y() - kGap - size.height()), size);
        // Kept inside the plot area: at the sides, and below its top edge for the tallest bars.
        if (r.left() < plot.left())
            r.moveLeft(plot.left());
        if (r.right() > plot.right())
            r.moveRight(plot.right());
        if (r.top() < plot.top())
            r.moveTop(plot.top());
        // Both directions must overlap, so a close neighbour at another height stays. lastShown
        // skips hidden labels.
        if (!lastShown.isNull() && r.intersects(lastShown.adjusted(-kPadding, 0, kPadding, 0))) {
            box->hide();
            continue;
        }
        box->setRect(QRectF(QPointF(), size));
        box->setPos(r.topLeft());
        text->setPos(kPadding, kPadding);
        box->show();
        lastShown = r;
    }
}

} // namespace mirevo
