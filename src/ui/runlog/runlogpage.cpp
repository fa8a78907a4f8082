/*
 * Shows the program's past runs in a table, the study minutes per day in a bar chart and a
 * calendar with the current streak. The session owns the data and its changed signal updates the
 * run count and calendar, while the chart follows the resetDone signal of the minutes dataset. The
 * chart is rebuilt whole, and only when visible: otherwise m_chartStale leaves the work to
 * showEvent. A one-shot timer, armed again after each check, notices a new day and has the session
 * start it.
 */
#include "ui/runlog/runlogpage.h"

#include "ui_runlogpage.h"

#include "core/runlog/runlog.h"
#include "core/storage/schema.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/numbertext.h"
#include "core/storage/timetext.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/barvaluelabels.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"
#include "ui/runlog/studycalendarview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QTimeZone>
#include <QTimer>
#include <QValueAxis>

namespace mirevo {

namespace {
const QColor kTeal(0, 128, 128);
// The date is checked at the latest after this long, so that a clock moved by hand or a machine woken from
// sleep is noticed within the hour.
constexpr qint64 kLongestDayWaitMs = 60 * 60 * 1000;
} // namespace

// Connects to the session without loading anything itself: the count, the calendar and the day
// timer start with the Opened change.
RunLogPage::RunLogPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::RunLogPage>()), m_session(session), m_minutes(session.qryDateStudyTime())
{
    TableDataset &runs = session.tblProgSCount();
    ui->setupUi(this);

    const auto centred = Qt::AlignCenter;
    m_runsModel = new DatasetModel(
        runs,
        {
            {schema::run::kStartDateTime, QStringLiteral("プログラム起動日時"), 230, centred, timetext::showDateTime},
            {schema::run::kEndDateTime, QStringLiteral("プログラム終了時間"), 222, centred, timetext::showDateTime},
            {schema::run::kStudyTime, QStringLiteral("学習時間"), 141, centred, timetext::showTime},
        },
        this);
    ui->dbgProgSDateTime->bind(m_runsModel);

    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral("学習時間の推移　（ズーム：左ボタンで拡大したい範囲を左からドラッグ、"
                                     "元に戻す：左ボタンで右からドラッグ、スライド：右ボタンで左または右にドラッグ）"));
    const QFont titleFont = uiFont(16, true);
    m_chart->setTitleFont(titleFont);
    m_chart->setTitleBrush(Qt::black);
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(12, 4, 12, 4));
    replaceChart(ui->DBChart3, m_chart);
    m_valueLabels = new BarValueLabels(m_chart, numbertext::showNumber, this);

    const QFont unitFont = uiFont(16);
    // One unit label for each vertical axis, laid over the chart view at fixed places. They let
    // the mouse through so that a zoom drag can begin on them.
    for (const QPoint at : {QPoint(24, 8), QPoint(1204, 8)}) {
        auto *unit = new QLabel(QStringLiteral("(分)"), ui->DBChart3);
        unit->setFont(unitFont);
        unit->move(at);
        unit->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    ui->lblCalendar->setFont(uiFont(20, true));
    ui->calStudy->setCalendar(&session.calendar());
    // Today's minutes include the run going on: the learner is studying now.
    ui->calStudy->setRunningMinutes([&session](const QDate &day) {
        // Only today gets extra minutes, and only while a run is started; 90 seconds add 1.5.
        const RunLog &log = session.runLog();
        if (!log.started() || day != session.clock().today())
            return 0.0;
        return runSeconds(log.startTime(), session.clock().now()) / 60.0;
    });
    connect(ui->calStudy, &StudyCalendarView::dayClicked, this, &RunLogPage::selectDay);
    m_dayTimer = new QTimer(this);
    m_dayTimer->setObjectName(QStringLiteral("tmrCalendarDay"));
    // Single shot, because the wait differs each time: armDayTimer works it out anew.
    m_dayTimer->setSingleShot(true);
    m_dayTimer->setTimerType(Qt::PreciseTimer); // a coarse timer of hours may fire minutes early or late
    connect(m_dayTimer, &QTimer::timeout, this, &RunLogPage::checkDate);

    // Opening and merging can change the list of runs, so they also update the count and arm the
    // timer. The other kinds listed touch only the calendar's figures.
    connect(&session, &StudySession::changed, this, [this, &runs](const SessionChange &change) {
        switch (change.kind) {
        case SessionChange::Kind::Opened:
        case SessionChange::Kind::HistoryMerged:
            showRunCount(runs.recordCount());
            showCalendar();
            armDayTimer();
            break;
        case SessionChange::Kind::AnswerRecorded:
        case SessionChange::Kind::AnswerUndone:
        case SessionChange::Kind::PaperScored:
        case SessionChange::Kind::DayChanged:
            showCalendar();
            break;
        default:
            break;
        }
    });
    connect(&m_minutes, &Dataset::resetDone, this, [this] {
        // Marked stale even when visible; rebuildChart clears the mark. Several resets while the
        // page is hidden thus cost one rebuild.
        m_chartStale = true;
        if (isVisible())
            rebuildChart();
    });
}

RunLogPage::~RunLogPage() = default;

void RunLogPage::showRunCount(int count)
{
    ui->edtStartRC->setText(QString::number(count));
}

// The study page is asked for only if the selection was applied; after a failure the learner stays
// here.
void RunLogPage::selectDay(const QDate &day)
{
    if (guarded(this, [&] { m_session.applySelection(selection::answeredOn(day)); }))
        emit studyWanted();
}

const stats::StudyCalendar &RunLogPage::calendar() const
{
    return m_session.calendar();
}

// With no calendar loaded or the session closed, the timer is not armed again; the next Opened
// change restarts it.
void RunLogPage::checkDate()
{
    const stats::StudyCalendar &calendar = m_session.calendar();
    if (!calendar.isLoaded() || !m_session.isOpen())
        return;
    // The session reads the figures of the new day again; DayChanged then shows them.
    if (m_session.clock().today() != calendar.today())
        guarded(this, [this] { m_session.startNewDay(); });
    // Armed whether or not the day changed, and also when startNewDay failed: the calendar then
    // still holds the old day, so the next check tries again.
    armDayTimer();
}

// Only the streak needs a new text; the calendar view is asked to repaint with the current
// figures.
void RunLogPage::showCalendar()
{
    ui->lblStreak->setText(stats::streakText(m_session.calendar().streak()));
    ui->calStudy->update();
}

// Starting the timer again replaces a pending wait, so repeated calls are harmless. At 23:40:00
// the wait is 1,200,000 + 1,000 ms; at 10:00 midnight is 14 hours off and the wait is cut to one
// hour, after which checkDate finds the same day and arms it again. The lower bound of a second
// prevents a rapid series of checks.
void RunLogPage::armDayTimer()
{
    const QDateTime now = m_session.clock().now();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    // A second past midnight, so that the clock surely reads the new day.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(midnight) + 1000, 1000, kLongestDayWaitMs);
    m_dayTimer->start(std::chrono::milliseconds(wait));
}

void RunLogPage::showEvent(QShowEvent *event)
{
    if (m_chartStale)
        rebuildChart();
    QWidget::showEvent(event);
}

// Needs the minutes dataset filled; with no rows the chart gets empty axes from 0 upwards.
void RunLogPage::rebuildChart()
{
    m_chartStale = false;
    // This deletes the old series along with their bar sets, so no pointer to them may be used
    // afterwards.
    m_chart->removeAllSeries();
    // removeAxis hands ownership back to the caller, so each axis must be deleted here or it would
    // leak at every rebuild.
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;

    auto *set = new QBarSet(studyminutes::kMinutes.name());
    set->setColor(kTeal);
    set->setBorderColor(kTeal.darker(130));
    QPen outline(kTeal.darker(130));
    outline.setWidth(2);
    set->setPen(outline);

    QStringList days;
    double top = 0;
    const int dateColumn = m_minutes.columnIndex(studyminutes::kStudyDate);
    const int minutesColumn = m_minutes.columnIndex(studyminutes::kMinutes);
    // Date and minutes are appended in the same pass, which keeps each category under its own bar.
    m_minutes.walk([&](int row) {
        const double minutes = m_minutes.value(row, minutesColumn).toDouble();
        days << timetext::showDate(m_minutes.value(row, dateColumn).toString());
        *set << minutes;
        top = std::max(top, minutes);
    });

    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.15);
    m_chart->addSeries(series);

    auto *bottom = new QBarCategoryAxis;
    bottom->append(days);
    bottom->setLabelsAngle(-90);
    bottom->setLineVisible(false);
    bottom->setGridLineVisible(false);
    m_chart->addAxis(bottom, Qt::AlignBottom);
    series->attachAxis(bottom);

    const QFont bold = uiFont(16, true);
    // The series is drawn against both vertical axes; both start at 0 and reach the tallest bar.
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
        auto *axis = new QValueAxis;
        axis->setMin(0);
        // A tallest bar of 50 asks for 56. Without any minutes the top is 1, since a range from 0
        // to 0 has no height.
        axis->setMax(top > 0 ? top * 1.12 : 1); // room for the value above the tallest bar
        axis->applyNiceNumbers();
        // applyNiceNumbers may move both ends of the range to round values, so the bottom is put
        // back to 0.
        axis->setMin(0);
        axis->setGridLineColor(Qt::gray);
        axis->setLabelsFont(bold);
        axis->setLabelFormat(QStringLiteral("%g"));
        m_chart->addAxis(axis, side);
        series->attachAxis(axis);
    }
    // The labels must be given the new series and set each time, as those of the previous build no
    // longer exist.
    m_valueLabels->show(series, set);
    keepAxisLabelsWhole(m_chart);
}

} // namespace mirevo
