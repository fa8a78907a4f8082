#include "ui/stats/examdayratepage.h"

#include "ui_examdayratepage.h"

#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "ui/stats/ratebanddelegate.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "core/session/studysession.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace mirevo {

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
                                       {QStringLiteral("exam_name"), QStringLiteral("試験"), -1, left},
                                       {QStringLiteral("ansa"), QStringLiteral("解答数"), 76, centre},
                                       {QStringLiteral("coa"), QStringLiteral("正解数"), 83, centre},
                                       {QStringLiteral("misa"), QStringLiteral("間違い数"), 95, centre},
                                       {QStringLiteral("corate"), QStringLiteral("正解率（％）"), 113, centre},
                                   },
                                   this);
    ui->dbgExamCRate->setCellSelection();
    ui->dbgExamCRate->bind(exams);
    ui->dbgExamCRate->setItemDelegate(new RateBandDelegate(RateBandDelegate::wholeRate(examRates, QStringLiteral("corate")),
                                                           RateBandDelegate::Selected::ShowsBand, ui->dbgExamCRate));

    auto *days = new DatasetModel(dayRates,
                                  {
                                      {QStringLiteral("study_date"), QStringLiteral("解答日"), -1, centre, timetext::showDate},
                                      {QStringLiteral("ansc"), QStringLiteral("解答数"), 76, centre},
                                      {QStringLiteral("correctc"), QStringLiteral("正解数"), 85, centre},
                                      {QStringLiteral("misc"), QStringLiteral("間違い数"), 91, centre},
                                      {QStringLiteral("crate"), QStringLiteral("正解率（％）"), 122, centre},
                                  },
                                  this);
    ui->dbgAnsDateCRate->setCellSelection();
    ui->dbgAnsDateCRate->bind(days);
    ui->dbgAnsDateCRate->setItemDelegate(new RateBandDelegate(RateBandDelegate::wholeRate(dayRates, QStringLiteral("crate")),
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
    m_chart->setMargins(QMargins(12, 4, 12, 4));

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
        axis->setLabelsFont(uiFont(16, true));
        axis->setGridLineColor(Qt::black);
        axis->setGridLineVisible(side == Qt::AlignLeft);
        m_chart->addAxis(axis, side);
        m_rateLine->attachAxis(axis);
        m_passLine->attachAxis(axis);
    }
    ui->DBChart2->setChart(m_chart);
    ui->DBChart2->setMinimumDrag(1);

    auto caption = [this](const QString &text, const QFont &font, const QColor &colour, QPoint at) {
        return ui->DBChart2->addCaption(text, font, colour, at);
    };
    caption(QStringLiteral("(%)"), uiFont(16), Qt::black, QPoint(20, 24));
    QLabel *right = caption(QStringLiteral("(%)"), uiFont(16), Qt::black, QPoint(0, 24));
    right->move(ui->DBChart2->width() - right->width() - 16, 24);
    caption(QStringLiteral("70～合格圏"), uiFont(16, true), kPassLineColour, QPoint(60, 24));
}

// One point per answer day in ascending date order, whatever order the rows come in. An answer changes
// the last day or adds one, so the day axis is rebuilt only when the days themselves changed otherwise.
void ExamDayRatePage::showDay(int row)
{
    // An answer moves the rate of its day only: that one point moves, unless the days themselves differ
    // from those drawn.
    const int dateColumn = m_days.columnIndex(QStringLiteral("study_date"));
    const int rateColumn = m_days.columnIndex(QStringLiteral("crate"));
    const int passColumn = m_days.columnIndex(QStringLiteral("pass"));
    if (dateColumn < 0 || rateColumn < 0 || passColumn < 0 || m_days.recordCount() != m_shownDays.size()
        || row < 0 || row >= m_shownDays.size() || m_days.value(row, dateColumn).toString() != m_shownDays[row]
        || m_rateLine->count() != m_shownDays.size() || m_passLine->count() != m_shownDays.size()) {
        showDays();
        return;
    }
    m_rateLine->replace(row, QPointF(row, m_days.value(row, rateColumn).toDouble()));
    m_passLine->replace(row, QPointF(row, m_days.value(row, passColumn).toDouble()));
}

void ExamDayRatePage::showDays()
{
    m_daysStale = false;
    const int dateColumn = m_days.columnIndex(QStringLiteral("study_date"));
    const int rateColumn = m_days.columnIndex(QStringLiteral("crate"));
    const int passColumn = m_days.columnIndex(QStringLiteral("pass"));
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
    QList<QPointF> rates, pass;
    rates.reserve(days.size());
    pass.reserve(days.size());
    for (int i = 0; i < days.size(); ++i) {
        dates.append(days[i].date);
        rates.append(QPointF(i, days[i].rate));
        pass.append(QPointF(i, days[i].pass));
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
    m_passLine->replace(pass);
}

} // namespace mirevo
