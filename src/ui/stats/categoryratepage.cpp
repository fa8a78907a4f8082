/*
 * Shows the answer rate of each category twice, as a grid and as points on a chart with a pass
 * line, both fed by one dataset that belongs to the session. The grid follows the dataset through
 * DatasetModel, while showPoints() rebuilds the chart's points as a whole after each change it is
 * connected to. buildChart() has to run before that, since it creates the series showPoints()
 * writes to. padAxes() adjusts the axis ranges and the pass line's caption whenever the plot area
 * changes.
 */
#include "ui/stats/categoryratepage.h"

#include "ui_categoryratepage.h"

#include "core/stats/ratestatements.h"
#include "core/storage/dataset.h"
#include "ui/stats/ratebanddelegate.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "core/session/studysession.h"

#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace mirevo {

namespace categoryrate = stats::categoryrate;

CategoryRatePage::CategoryRatePage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CategoryRatePage>()), m_rates(session.qryMcatCRate())
{
    QueryDataset &rates = m_rates;
    ui->setupUi(this);
    paintBandLegend(ui->edtMcatBand1, ui->edtMcatBand2, ui->edtMcatBand3);

    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    QList<GridColumn> columns{
        {categoryrate::kCategoryNumber, QStringLiteral("No."), 52, centre},
        {categoryrate::kCategoryMain, QStringLiteral("大分類"), 201, left},
        {categoryrate::kCategory, QStringLiteral("中分類"), 215, left},
        {categoryrate::kAnswers, QStringLiteral("解答"), 70, centre},
        {categoryrate::kCorrect, QStringLiteral("正解"), 71, centre},
        {categoryrate::kWrong, QStringLiteral("間違い"), 68, centre},
        {categoryrate::kRate, QStringLiteral("正解率(%)"), 110, centre},
    };
    // The two text columns have left-aligned cells, so their titles are aligned to match.
    columns[1].titleAlignment = columns[2].titleAlignment = left;
    m_model = new DatasetModel(rates, columns, this);
    ui->dbgMcatCRate->setCellSelection();
    ui->dbgMcatCRate->bind(m_model);
    ui->dbgMcatCRate->fitColumnsToTexts();
    ui->dbgMcatCRate->setItemDelegate(new RateBandDelegate(RateBandDelegate::wholeRate(rates, categoryrate::kRate),
                                                           RateBandDelegate::Selected::ShowsBand, ui->dbgMcatCRate));

    buildChart();
    // Connected after buildChart(), because the slot uses m_points. Whatever the signal says about
    // the rows affected, the points are all read again.
    connect(&rates, &Dataset::resetDone, this, &CategoryRatePage::showPoints);
    connect(&rates, &Dataset::rowChanged, this, &CategoryRatePage::showPoints);
    connect(&rates, &Dataset::rowsAppended, this, &CategoryRatePage::showPoints);
    connect(&rates, &Dataset::rowInserted, this, &CategoryRatePage::showPoints);
    // The dataset may already hold rows by now, and no signal would announce those.
    showPoints();
}

CategoryRatePage::~CategoryRatePage() = default;

void CategoryRatePage::buildChart()
{
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    QLinearGradient panel(0, 0, 1, 1);
    // In object mode the coordinates 0 to 1 span the painted area, so the gradient fits the chart
    // at any size.
    panel.setCoordinateMode(QGradient::ObjectMode);
    panel.setColorAt(0, QColor(192, 192, 192));
    panel.setColorAt(1, Qt::white);
    m_chart->setBackgroundBrush(panel);
    m_chart->setBackgroundPen(Qt::NoPen);
    QLinearGradient wall(0, 0, 1, 0);
    wall.setCoordinateMode(QGradient::ObjectMode);
    wall.setColorAt(0, QColor(224, 224, 224));
    wall.setColorAt(1, Qt::white);
    m_chart->setPlotAreaBackgroundBrush(wall);
    m_chart->setPlotAreaBackgroundPen(QPen(Qt::gray, 4));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setMargins(QMargins(10, 27, 10, 27));
    // Zooming moves the axes smoothly.
    m_chart->setAnimationOptions(QChart::GridAxisAnimations);

    QPen grid(Qt::gray);
    grid.setStyle(Qt::DashLine);
    // The axes reach a little beyond 0 to 100 and 1 to 23 (see padAxes); their ticks stay on the tens and
    // on each category.
    auto *rateAxis = m_rateAxis = new QValueAxis;
    rateAxis->setRange(0, 100);
    // Fixed ticks would divide the padded range evenly and land on values such as -2.5; dynamic
    // ticks count from the anchor in steps of the interval.
    rateAxis->setTickType(QValueAxis::TicksDynamic);
    rateAxis->setTickAnchor(0);
    rateAxis->setTickInterval(10);
    rateAxis->setLabelFormat(QStringLiteral("%d"));
    rateAxis->setLabelsFont(uiFont(14, true));
    rateAxis->setGridLinePen(grid);
    m_chart->addAxis(rateAxis, Qt::AlignBottom);
    auto *categoryAxis = m_categoryAxis = new QValueAxis;
    categoryAxis->setRange(1, 23);
    categoryAxis->setTickType(QValueAxis::TicksDynamic);
    categoryAxis->setTickAnchor(1);
    categoryAxis->setTickInterval(1);
    categoryAxis->setLabelFormat(QStringLiteral("%d"));
    categoryAxis->setLabelsFont(uiFont(16, true));
    categoryAxis->setGridLinePen(grid);
    categoryAxis->setReverse(true); // category 1 at the top, as in the grid
    m_chart->addAxis(categoryAxis, Qt::AlignLeft);

    // The pass line: a rate of 70 across every category.
    auto *passLine = new QLineSeries;
    passLine->setObjectName(QStringLiteral("Series1"));
    passLine->setPen(QPen(kPassLineColour, 3));
    QList<QPointF> pass;
    // Runs from 0 to 24, one category beyond either end, so the line passes the first and last
    // rows instead of stopping at them.
    for (int category = 0; category <= 24; ++category)
        pass.append(QPointF(70, category));
    passLine->replace(pass);
    m_chart->addSeries(passLine);
    passLine->attachAxis(rateAxis);
    passLine->attachAxis(categoryAxis);

    // Stays empty until showPoints() fills it. The chart owns the series once it is added, and
    // m_points merely refers to it.
    m_points = new QScatterSeries;
    m_points->setObjectName(QStringLiteral("Series3"));
    m_points->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    m_points->setMarkerSize(8);
    m_points->setColor(kRateChartColour);
    m_points->setBorderColor(kRateChartColour);
    m_chart->addSeries(m_points);
    m_points->attachAxis(rateAxis);
    m_points->attachAxis(categoryAxis);

    // Connected first: the view lays the chart out as soon as it takes it.
    connect(m_chart, &QChart::plotAreaChanged, this, &CategoryRatePage::padAxes);
    replaceChart(ui->DBChart1, m_chart);
    ui->DBChart1->setZoomOrientations(Qt::Horizontal | Qt::Vertical);
    ui->DBChart1->setPanning(false);

    auto caption = [this](const QString &text, const QFont &font, const QColor &colour, QPoint at) {
        return ui->DBChart1->addCaption(text, font, colour, at);
    };
    caption(QStringLiteral("No."), uiFont(16), Qt::black, QPoint(8, 4));
    m_passCaption = caption(QStringLiteral("70～合格圏"), uiFont(16, true), kPassLineColour, QPoint(0, 4));
    // A first estimate at 70 % of the view's width; padAxes() then moves the caption over the real
    // line but keeps the height of 4 set here.
    m_passCaption->move(ui->DBChart1->width() * 7 / 10 - m_passCaption->width() / 2, 4);
    // Called directly because the layout done inside replaceChart() came before the caption
    // existed.
    padAxes();
    QLabel *rateCaption = caption(QStringLiteral("正解率（％）"), uiFont(16, true), Qt::black, QPoint(0, 0));
    rateCaption->move((ui->DBChart1->width() - rateCaption->width()) / 2,
                      ui->DBChart1->height() - rateCaption->height() - 2);
    keepAxisLabelsWhole(m_chart);
}

// The points keep clear of the plot's frame: 10 pixels beyond each end of the rate axis and 27 beyond each
// end of the category axis, whatever the chart's size, so a diamond at 0 %, at 100 %, on row 1 or on row 23
// is drawn whole. A zoomed chart keeps the learner's range.
void CategoryRatePage::padAxes()
{
    if (m_chart->isZoomed())
        return;
    const QRectF plot = m_chart->plotArea();
    const auto pad = [](QValueAxis *axis, double from, double to, double pixels, double length) {
        // The padding is fixed in pixels, so the scale is taken from what remains between the
        // pads. For a rate axis 420 pixels long it is 100 / (420 - 20) = 0.25 per pixel, giving a
        // range of -2.5 to 102.5. When the length is at most four pads, as before the first
        // layout, the plain range is used, which also keeps the divisor above zero.
        const double perPixel = length > 4 * pixels ? (to - from) / (length - 2 * pixels) : 0.0;
        const double min = from - pixels * perPixel;
        const double max = to + pixels * perPixel;
        // A new range can change the labels and with them the plot area, which calls this method
        // again. The same plot size gives exactly the same numbers, so the comparison ends that
        // cycle.
        if (axis->min() != min || axis->max() != max)
            axis->setRange(min, max);
    };
    pad(m_rateAxis, 0, 100, 10, plot.width());
    pad(m_categoryAxis, 1, 23, 27, plot.height());
    // The caption stands over the pass line.
    if (m_passCaption) {
        // Has to follow the two pad() calls, as the position depends on the new ranges. m_points
        // only tells the chart which axes to use, and of the result only x matters, so category 1
        // is as good as any other. The point goes from chart to scene to view coordinates, because
        // the caption is placed within the view.
        const QPointF line = m_chart->mapToPosition(QPointF(70, 1), m_points);
        const int x = ui->DBChart1->mapFromScene(m_chart->mapToScene(line)).x();
        m_passCaption->move(x - m_passCaption->width() / 2, m_passCaption->y());
    }
}

// Each row becomes a point with the rate as x and the category number as y: category 5 at 62 % is
// (62, 5). If either column is absent, the list stays empty and the old points are cleared.
void CategoryRatePage::showPoints()
{
    QList<QPointF> points;
    const int rate = m_rates.columnIndex(categoryrate::kRate);
    const int number = m_rates.columnIndex(categoryrate::kCategoryNumber);
    if (rate >= 0 && number >= 0)
        m_rates.walk([&](int row) {
            points.append(QPointF(m_rates.value(row, rate).toDouble(), m_rates.value(row, number).toDouble()));
        });
    // One replace() swaps the whole list with a single notification, where clearing and appending
    // would redraw the chart in between.
    m_points->replace(points);
}

} // namespace mirevo
