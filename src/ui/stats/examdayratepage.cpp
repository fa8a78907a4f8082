#include "ui/stats/examdayratepage.h"

#include "ui_examdayratepage.h"

#include "core/bank/examlist.h"
#include "core/stats/ratestatements.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "ui/stats/ratebanddelegate.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "core/session/studysession.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace mirevo {

namespace examrate = stats::examrate;
namespace dayrate = stats::dayrate;

ExamDayRatePage::ExamDayRatePage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ExamDayRatePage>()), m_days(session.qryAnsDateCRate())
{
    QueryDataset &examRates = session.qryExamCRate();
    QueryDataset &dayRates = m_days;
    ui->setupUi(this);
    paintBandLegend(ui->edtExamBand1, ui->edtExamBand2, ui->edtExamBand3);

    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    auto *exams = new DatasetModel(examRates,
                                   {
                                       {examrate::kExamName, QStringLiteral("試験"), -1, left},
                                       {examrate::kAnswers, QStringLiteral("解答数"), 76, centre},
                                       {examrate::kCorrect, QStringLiteral("正解数"), 83, centre},
                                       {examrate::kWrong, QStringLiteral("間違い数"), 95, centre},
                                       {examrate::kRate, QStringLiteral("正解率（％）"), 113, centre},
                                   },
                                   this);
    // Each exam with its bank's questions beside its name, as the menu's list of exams shows it.
    exams->setRoleHook([&examRates](int row, int column, int role) -> QVariant {
        if (column != 0 || role != Qt::DisplayRole)
            return {};
        return examLabel(examRates.value(row, examRates.columnIndex(examrate::kExamName)).toString(),
                         examRates.value(row, examRates.columnIndex(examrate::kQuestions)).toInt());
    });
    ui->dbgExamCRate->setCellSelection();
    ui->dbgExamCRate->bind(exams);
    // The exam names take all the room the figures leave, so 2023年プロマネ1 and 2 read apart.
    ui->dbgExamCRate->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->dbgExamCRate->fitColumnsToTexts();
    ui->dbgExamCRate->setItemDelegate(new RateBandDelegate(RateBandDelegate::wholeRate(examRates, examrate::kRate),
                                                           RateBandDelegate::Selected::ShowsBand, ui->dbgExamCRate));

    auto *days = new DatasetModel(dayRates,
                                  {
                                      {dayrate::kStudyDate, QStringLiteral("解答日"), -1, centre, timetext::showDate},
                                      {dayrate::kAnswers, QStringLiteral("解答数"), 76, centre},
                                      {dayrate::kCorrect, QStringLiteral("正解数"), 85, centre},
                                      {dayrate::kWrong, QStringLiteral("間違い数"), 91, centre},
                                      {dayrate::kRate, QStringLiteral("正解率（％）"), 122, centre},
                                  },
                                  this);
    ui->dbgAnsDateCRate->setCellSelection();
    ui->dbgAnsDateCRate->bind(days);
    ui->dbgAnsDateCRate->fitColumnsToTexts();
    ui->dbgAnsDateCRate->setItemDelegate(new RateBandDelegate(RateBandDelegate::wholeRate(dayRates, dayrate::kRate),
                                                              RateBandDelegate::Selected::ShowsBand, ui->dbgAnsDateCRate));

    buildChart();
    connect(&dayRates, &Dataset::resetDone, this, &ExamDayRatePage::daysChanged);
    connect(&dayRates, &Dataset::rowChanged, this, [this](int row) {
        if (!m_daysStale)
            showDay(row);
    });
    connect(&dayRates, &Dataset::rowsAppended, this, &ExamDayRatePage::daysChanged);
    connect(&dayRates, &Dataset::rowInserted, this, &ExamDayRatePage::daysChanged);
}

void ExamDayRatePage::daysChanged()
{
    m_daysStale = true;
    if (isVisible())
        showDays();
}

void ExamDayRatePage::showEvent(QShowEvent *event)
{
    if (m_daysStale)
        showDays();
    QWidget::showEvent(event);
}

ExamDayRatePage::~ExamDayRatePage() = default;

void ExamDayRatePage::buildChart()
{
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("解答日別正解率の推移（ズーム：左ボタンで拡大したい範囲を左からドラッグ、"
                                     "元に戻す：左ボタンで右からドラッグ、スライド：右ボタンで左または右にドラッグ）"));
    m_chart->setTitleFont(uiFont(13, true));
    m_chart->setTitleBrush(Qt::black);
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    // Room above the plot for the "(%)" over each axis' numbers.
    m_chart->setMargins(QMargins(12, 18, 12, 4));

    m_dayAxis = new QBarCategoryAxis;
    m_dayAxis->setLabelsAngle(-90);
    m_dayAxis->setLineVisible(false);
    m_dayAxis->setGridLineVisible(false);
    m_chart->addAxis(m_dayAxis, Qt::AlignBottom);

    m_rateLine = new QLineSeries;
    m_rateLine->setObjectName(QStringLiteral("Series2"));
    m_rateLine->setPen(QPen(kRateChartColour, 2));
    m_rateLine->setPointsVisible(true);
    m_rateLine->setMarkerSize(5);
    // The pass line runs across every day shown, from the left edge to the right one, so even a single
    // day has a line to draw.
    m_passLine = new QLineSeries;
    m_passLine->setObjectName(QStringLiteral("Series4"));
    m_passLine->setPen(QPen(kPassLineColour, 3));
    m_chart->addSeries(m_passLine);
    m_chart->addSeries(m_rateLine);
    m_passLine->attachAxis(m_dayAxis);
    m_rateLine->attachAxis(m_dayAxis);

    // The daily rate is drawn against both vertical axes; the grid comes from the left one.
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
        auto *axis = new QValueAxis;
        axis->setRange(0, 100);
        axis->setTickCount(11);
        axis->setLabelFormat(QStringLiteral("%d"));
        // Eleven numbers share the plot's height with the rotated dates below it: at a smaller size each
        // fits its step, where a larger one is cut to "…" or every other one is left out.
        axis->setLabelsFont(uiFont(13, true));
        // Pale grid lines, so the blue pass line stands out among them.
        axis->setGridLineColor(kChartGridColour);
        axis->setGridLineVisible(side == Qt::AlignLeft);
        m_chart->addAxis(axis, side);
        m_rateLine->attachAxis(axis);
        m_passLine->attachAxis(axis);
    }
    replaceChart(ui->DBChart2, m_chart);
    ui->DBChart2->setMinimumDrag(1);

    auto caption = [this](const QString &text, const QFont &font, const QColor &colour, QPoint at) {
        return ui->DBChart2->addCaption(text, font, colour, at);
    };
    m_leftUnit = caption(QStringLiteral("(%)"), uiFont(16), Qt::black, QPoint(20, 24));
    m_rightUnit = caption(QStringLiteral("(%)"), uiFont(16), Qt::black, QPoint(0, 24));
    m_rightUnit->move(ui->DBChart2->width() - m_rightUnit->width() - 16, 24);
    // The pass line's caption sits on the line at its left end, on a white ground that the grid does
    // not cross.
    m_passCaption = caption(QStringLiteral("70～合格圏"), uiFont(16, true), kPassLineColour, QPoint(60, 24));
    m_passCaption->setAutoFillBackground(true);
    setColour(m_passCaption, QPalette::Window, Qt::white);
    m_passCaption->setContentsMargins(4, 0, 4, 0);
    m_passCaption->adjustSize();
    connect(m_chart, &QChart::plotAreaChanged, this, &ExamDayRatePage::placeCaptions);
    placeCaptions();
    keepAxisLabelsWhole(m_chart);
}

void ExamDayRatePage::placeCaptions()
{
    const QRectF plot = m_chart->plotArea();
    const QPointF line = m_chart->mapToPosition(QPointF(0, 70), m_passLine);
    const QPoint at = ui->DBChart2->mapFromScene(m_chart->mapToScene(QPointF(plot.left() + 6, line.y())));
    m_passCaption->move(at.x(), at.y() - m_passCaption->height() - 2);
    // Each "(%)" stands clear above its axis' top number.
    const int top = ui->DBChart2->mapFromScene(m_chart->mapToScene(plot.topLeft())).y() - 8;
    m_leftUnit->move(m_leftUnit->x(), top - m_leftUnit->height());
    m_rightUnit->move(m_rightUnit->x(), top - m_rightUnit->height());
}

// One point per answer day in ascending date order, whatever order the rows come in. An answer changes
// the last day or adds one, so the day axis is rebuilt only when the days themselves changed otherwise.
void ExamDayRatePage::showDay(int row)
{
    // An answer moves the rate of its day only: that one point moves, unless the days themselves differ
    // from those drawn.
    const int dateColumn = m_days.columnIndex(dayrate::kStudyDate);
    const int rateColumn = m_days.columnIndex(dayrate::kRate);
    const int passColumn = m_days.columnIndex(dayrate::kPass);
    if (dateColumn < 0 || rateColumn < 0 || passColumn < 0 || m_days.recordCount() != m_shownDays.size()
        || row < 0 || row >= m_shownDays.size() || m_days.value(row, dateColumn).toString() != m_shownDays[row]
        || m_rateLine->count() != m_shownDays.size() || m_passLine->count() != 2) {
        showDays();
        return;
    }
    m_rateLine->replace(row, QPointF(row, m_days.value(row, rateColumn).toDouble()));
    showPassLine(m_shownDays.size(), m_days.value(row, passColumn).toDouble());
}

// A category axis spans half a day beyond the first and the last day: the line reaches both edges.
void ExamDayRatePage::showPassLine(qsizetype days, double pass)
{
    QList<QPointF> line;
    if (days > 0)
        line = {QPointF(-0.5, pass), QPointF(days - 0.5, pass)};
    if (m_passLine->points() != line)
        m_passLine->replace(line);
}

void ExamDayRatePage::showDays()
{
    m_daysStale = false;
    const int dateColumn = m_days.columnIndex(dayrate::kStudyDate);
    const int rateColumn = m_days.columnIndex(dayrate::kRate);
    const int passColumn = m_days.columnIndex(dayrate::kPass);
    struct Day
    {
        QString date;
        double rate;
        double pass;
    };
    QList<Day> days;
    if (dateColumn >= 0 && rateColumn >= 0 && passColumn >= 0)
        m_days.walk([&](int row) {
            days.append({m_days.value(row, dateColumn).toString(), m_days.value(row, rateColumn).toDouble(),
                         m_days.value(row, passColumn).toDouble()});
        });
    const auto byDate = [](const Day &a, const Day &b) { return a.date < b.date; };
    if (!std::is_sorted(days.begin(), days.end(), byDate))
        std::stable_sort(days.begin(), days.end(), byDate);

    QStringList dates;
    dates.reserve(days.size());
    QList<QPointF> rates;
    rates.reserve(days.size());
    for (int i = 0; i < days.size(); ++i) {
        dates.append(days[i].date);
        rates.append(QPointF(i, days[i].rate));
    }

    if (dates != m_shownDays) {
        const bool appended = dates.size() > m_shownDays.size()
            && std::equal(m_shownDays.begin(), m_shownDays.end(), dates.begin());
        QStringList labels;
        for (qsizetype i = appended ? m_shownDays.size() : 0; i < dates.size(); ++i)
            labels.append(timetext::showDate(dates[i]));
        if (!appended)
            m_dayAxis->clear();
        m_dayAxis->append(labels);
        if (!dates.isEmpty() && !m_chart->isZoomed())
            m_dayAxis->setRange(m_dayAxis->at(0), m_dayAxis->at(m_dayAxis->count() - 1));
        m_shownDays = dates;
    }
    m_rateLine->replace(rates);
    showPassLine(days.size(), days.isEmpty() ? 0.0 : days.last().pass);
}

} // namespace mirevo
