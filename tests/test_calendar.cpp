// The study calendar: steps, range, streak and figures read from the per-day counts, the selection of one
// day's questions, and the run log page's calendar in the real window on a fixed clock.
#include "fixtures.h"

#include "reference.h"
#include "core/selection/statements.h"
#include "core/stats/ratestatements.h"
#include "core/stats/studycalendar.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "core/answer/marks.h"
#include "ui/runlog/runlogpage.h"
#include "ui/runlog/studycalendarview.h"
#include "ui/app/tform1.h"
#include "ui/study/studypage.h"
#include "ui/widgets/colours.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::stats;
using namespace mirevo::test;

// Checks the study calendar in three layers: plain functions fed from data rows, a StudyCalendar
// loaded from a temporary database, and the run log page inside a whole window. The database tests
// write answers and runs first, then load the calendar for a given today and compare its days and
// streak with hand-worked figures, a reference query or a second calendar. The window tests go
// through Session, which reads labels, tooltips and pixels and sends clicks to the same view.
// Today is passed in or set on the session's clock, so the expected dates hold whenever the tests
// run.
Q_DECLARE_METATYPE(mirevo::stats::StudyStep)
Q_DECLARE_METATYPE(mirevo::stats::StudyDay)

namespace {

// Midweek on purpose for the range rows: the calendar's last week still has Thursday to Sunday, 2
// to 5 May, ahead of today.
const QDate kToday(2024, 5, 1); // a Wednesday

// Days as offsets from today ("-2,-1,0").
QList<QDate> daysBefore(const QDate &today, const QList<int> &offsets)
{
    QList<QDate> days;
    for (int offset : offsets)
        days << today.addDays(offset);
    return days;
}

// Takes the first column of each row in the order the statement gives. Duplicates are kept, so a
// question listed twice would show up in the comparison.
QList<qint64> ids(Database &db, const Statement &statement)
{
    QSqlQuery query = db.exec(statement);
    QList<qint64> found;
    while (query.next())
        found << query.value(0).toLongLong();
    return found;
}

// The window on a database, shown offscreen, with the run log page in front.
struct Session : WindowSession
{
    using WindowSession::WindowSession;
    RunLogPage *page() const
    {
        window->PageControl1()->setCurrentWidget(window->page<RunLogPage>());
        return window->page<RunLogPage>();
    }
    StudyCalendarView *view() const
    {
        page();
        return control<StudyCalendarView>(w(), "calStudy");
    }
    QString streak() const { return text(w(), "lblStreak"); }
    // What the learner reads when pointing at a day's square.
    QString toolTip(const QDate &day) const
    {
        StudyCalendarView *v = view();
        const QPoint at = v->dayRect(day).center();
        QHelpEvent help(QEvent::ToolTip, at, v->mapToGlobal(at));
        QApplication::sendEvent(v, &help);
        return QToolTip::text();
    }
    QColor colourAt(const QDate &day, const QPoint &offset) const
    {
        StudyCalendarView *v = view();
        return v->grab().toImage().pixelColor(v->dayRect(day).center() + offset);
    }
    void clickDay(const QDate &day) const
    {
        StudyCalendarView *v = view();
        QTest::mouseClick(v, Qt::LeftButton, {}, v->dayRect(day).center());
    }
    QList<qint64> selectedIds() const
    {
        QueryDataset &selection = window->session().qryQuestSelect();
        const int id = selection.columnIndex(mirevo::selection::list::kId);
        QList<qint64> found;
        selection.walk([&](int row) { found << selection.value(row, id).toLongLong(); });
        return found;
    }
    // Answers the study page's current question ("ア" is right in every fixture).
    void answer(const QString &letter)
    {
        window->PageControl1()->setCurrentWidget(window->page<StudyPage>());
        control<QComboBox>(w(), "cbxAns")->setCurrentIndex(kLetters.indexOf(letter));
        click(w(), "Button1");
    }
};

} // namespace

class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void range_data();
    void range();
    void streak_data();
    void streak();
    void figuresMatchTheHistory();
    void dayText_data();
    void dayText();
    void answerMovesOneDay();
    void answeredOnSelectsThatDaysQuestions();
    void pageShowsDaysAndStreak();
    void runningSessionCountsToday();
    void clickSelectsTheDaysQuestions();
    void answerMovesTheCalendar();
    void midnightMovesTheCalendar();
};

// The rows sit on both sides of each limit: 9 and 10, 24 and 25, 49 and 50. Moving a limit by one
// answer makes a row fail.
void TestCalendar::steps_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<StudyStep>("step");
    QTest::newRow("none") << 0 << StudyStep::None;
    QTest::newRow("one") << 1 << StudyStep::Few;
    QTest::newRow("9") << 9 << StudyStep::Few;
    QTest::newRow("10") << 10 << StudyStep::Some;
    QTest::newRow("24") << 24 << StudyStep::Some;
    QTest::newRow("25") << 25 << StudyStep::Many;
    QTest::newRow("49") << 49 << StudyStep::Many;
    QTest::newRow("50") << 50 << StudyStep::Most;
    QTest::newRow("a thousand") << 1000 << StudyStep::Most;
}

void TestCalendar::steps()
{
    QFETCH(int, answers);
    QFETCH(StudyStep, step);
    QCOMPARE(studyStep(answers), step);
}

void TestCalendar::range_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // The three days of one week, Monday 29 April to Sunday 5 May, must give the same range: a
    // calendar ends on the Sunday of today's week, not on today.
    QTest::newRow("wednesday") << kToday << QDate(2023, 5, 1) << QDate(2024, 5, 5);
    QTest::newRow("monday") << QDate(2024, 4, 29) << QDate(2023, 5, 1) << QDate(2024, 5, 5);
    QTest::newRow("sunday") << QDate(2024, 5, 5) << QDate(2023, 5, 1) << QDate(2024, 5, 5);
    // The week of new year spans two years; the 53 weeks reach back over the leap day of 2024.
    QTest::newRow("new year's day") << QDate(2025, 1, 1) << QDate(2024, 1, 1) << QDate(2025, 1, 5);
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QDate(2023, 2, 27) << QDate(2024, 3, 3);
}

void TestCalendar::range()
{
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QCOMPARE(calendarFirstDay(today), first);
    QCOMPARE(calendarLastDay(today), last);
    QCOMPARE(first.dayOfWeek(), 1);
    // daysTo leaves out the end day, hence the + 1. For kToday, 1 May 2023 to 5 May 2024 is 370 +
    // 1 = 371 days, which is 53 full weeks.
    QCOMPARE(first.daysTo(last) + 1, kCalendarWeeks * 7);
}

void TestCalendar::streak_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QList<QDate>>("studied");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("longest");
    QTest::newRow("never studied") << kToday << QList<QDate>{} << 0 << 0;
    QTest::newRow("today only") << kToday << daysBefore(kToday, {0}) << 1 << 1;
    QTest::newRow("up to today") << kToday << daysBefore(kToday, {-2, -1, 0}) << 3 << 3;
    // A day that has no answers yet does not end the run: it is counted back from yesterday. In
    // the next row yesterday is empty too, so the current run is 0 while the longest keeps its 2.
    QTest::newRow("up to yesterday, none today") << kToday << daysBefore(kToday, {-2, -1}) << 2 << 2;
    QTest::newRow("last answer two days ago") << kToday << daysBefore(kToday, {-3, -2}) << 0 << 2;
    // Offsets -9 to -6 make the longest run of 4, -4 stands alone, and -1 and 0 make the current
    // run of 2.
    QTest::newRow("a gap, longer run before") << kToday << daysBefore(kToday, {-9, -8, -7, -6, -4, -1, 0}) << 2 << 4;
    QTest::newRow("over new year") << QDate(2024, 1, 1) << QList<QDate>{QDate(2023, 12, 30), QDate(2023, 12, 31), QDate(2024, 1, 1)}
                                   << 3 << 3;
    QTest::newRow("over the leap day") << QDate(2024, 3, 1)
                                       << QList<QDate>{QDate(2024, 2, 28), QDate(2024, 2, 29), QDate(2024, 3, 1)} << 3 << 3;
    QTest::newRow("no leap day in 2023") << QDate(2023, 3, 1) << QList<QDate>{QDate(2023, 2, 28), QDate(2023, 3, 1)}
                                         << 2 << 2;
}

// Through the per-day counts that each answer keeps: the answers go into the history, the calendar reads.
void TestCalendar::streak()
{
    QFETCH(QDate, today);
    QFETCH(QList<QDate>, studied);
    QFETCH(int, current);
    QFETCH(int, longest);
    TempDb t;
    t.addQuestion(1);
    for (const QDate &day : studied)
        t.addAnswer(1, 0, day);
    StudyCalendar calendar;
    calendar.load(t.db(), today);
    // The extra parentheses are needed: without them the comma inside the braces would split the
    // macro's arguments.
    QCOMPARE(calendar.streak(), (Streak{current, longest}));
    QCOMPARE(streakText(calendar.streak()), QStringLiteral("連続学習 %1日（最長 %2日）").arg(current).arg(longest));
}

// Every day of the calendar against the day rates grouped over the whole history.
void TestCalendar::figuresMatchTheHistory()
{
    TempDb t;
    for (int id = 1; id <= 5; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    // A fixed seed gives the same history on each run, so a failure can be repeated. The lower
    // bound of 1 below guarantees at least one answer on each listed day, which the streak at the
    // end relies on.
    QRandomGenerator random(26);
    const QDate today(2025, 1, 2);
    // Outside the 53 weeks on both sides (the clock was once set forward) and inside, over new year.
    for (const QDate &day : {QDate(2023, 12, 31), QDate(2024, 2, 29), QDate(2024, 12, 31), QDate(2025, 1, 1),
                             today, QDate(2025, 3, 1)})
        for (int n = int(random.bounded(1, 30)); n > 0; --n)
            t.addAnswer(int(random.bounded(1, 6)), int(random.bounded(2)), day);
    t.addRun(QDateTime(QDate(2024, 2, 29), QTime(9, 0)), QDateTime(QDate(2024, 2, 29), QTime(9, 35, 20)));
    t.addRun(QDateTime(QDate(2024, 2, 29), QTime(20, 0)), QDateTime(QDate(2024, 2, 29), QTime(20, 10)));
    t.addRun(QDateTime(QDate(2025, 1, 1), QTime(23, 50)), QDateTime(QDate(2025, 1, 2), QTime(0, 20)));
    t.addRun(QDateTime(today, QTime(8, 0))); // still running: no minutes yet

    StudyCalendar calendar;
    calendar.load(t.db(), today);
    QHash<QDate, StudyDay> expected;
    // Supplies the day, the answers and the right answers. Minutes start at 0 and are filled in
    // after the loop, because the loop assigns a whole StudyDay and would overwrite them.
    QSqlQuery reference = t.db().exec(stats::reference::dayRates());
    while (reference.next())
        expected[timetext::readDate(reference.value(0).toString())] = {reference.value(1).toInt(),
                                                                        reference.value(2).toInt(), 0};
    // 35:20 is 2120 seconds and 10:00 is 600, together 2720 seconds or about 45.3 minutes. Seconds
    // are added up before dividing, so no run is rounded by itself.
    expected[QDate(2024, 2, 29)].minutes = 2720.0 / 60; // 35:20 and 10:00
    expected[today].minutes = 30; // the run over midnight counts on the day it ended
    // Days missing from the hash compare as an empty StudyDay, so this also proves that days
    // without answers or runs stay at zero.
    for (QDate day = calendar.firstDay(); day <= calendar.lastDay(); day = day.addDays(1))
        QCOMPARE(calendar.day(day), expected.value(day));
    QCOMPARE(calendar.day(QDate(2023, 12, 31)), StudyDay{}); // before the first week
    QCOMPARE(calendar.day(QDate(2025, 3, 1)), StudyDay{});   // after this week
    // 31 December, 1 January and 2 January form the run. The other answered days stand alone and
    // cannot lengthen it.
    QCOMPARE(calendar.streak(), (Streak{3, 3}));
}

void TestCalendar::dayText_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<StudyDay>("figures");
    QTest::addColumn<QString>("text");
    QTest::newRow("studied") << kToday << StudyDay{12, 9, 35.2} << QStringLiteral("2024/05/01（水） 12問 正解 9問 学習 35分");
    // Half a minute must show as 1, while 35.2 in the row above shows as 35: minutes are rounded
    // to the nearest whole, not cut off.
    QTest::newRow("half a minute rounds up") << QDate(2024, 2, 29) << StudyDay{1, 0, 0.5}
                                             << QStringLiteral("2024/02/29（木） 1問 正解 0問 学習 1分");
    QTest::newRow("nothing, on a sunday") << QDate(2024, 12, 29) << StudyDay{}
                                          << QStringLiteral("2024/12/29（日） 0問 正解 0問 学習 0分");
}

void TestCalendar::dayText()
{
    QFETCH(QDate, day);
    QFETCH(StudyDay, figures);
    QFETCH(QString, text);
    // The stats:: prefix is required, since inside this class the plain name finds the test slot,
    // which takes no arguments.
    QCOMPARE(stats::dayText(day, figures), text);
}

// After each answer the one day it moved equals a calendar read afresh, and so does the streak.
void TestCalendar::answerMovesOneDay()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2);
    t.addAnswer(1, 1, kToday.addDays(-2));
    StudyCalendar calendar;
    calendar.load(t.db(), kToday);
    QCOMPARE(calendar.streak(), (Streak{0, 1}));

    // The streak goes from 0 and 1 to 2 and 2 with yesterday's answer, then to 3 and 3 with
    // today's first; today's second changes only the figures. 400 days back is 28 March 2023,
    // before the calendar's first day of 1 May 2023, so that answer must change no visible day.
    const QList<QPair<QDate, int>> answers{{kToday.addDays(-1), 0}, {kToday, 1}, {kToday, 0}, {kToday.addDays(-400), 0}};
    for (const auto &[day, mis] : answers) {
        // The answer has to be stored before applyAnswer, which is told only the day and gets the
        // figures from the database.
        t.addAnswer(2, mis, day);
        calendar.applyAnswer(t.db(), day);
        StudyCalendar fresh;
        fresh.load(t.db(), kToday);
        for (QDate d = fresh.firstDay(); d <= fresh.lastDay(); d = d.addDays(1))
            QCOMPARE(calendar.day(d), fresh.day(d));
        QCOMPARE(calendar.streak(), fresh.streak());
    }
    // Two answers today, the first with mis 1 and the second with mis 0, so one of them is right.
    QCOMPARE(calendar.day(kToday), (StudyDay{2, 1, 0}));
    QCOMPARE(calendar.streak(), (Streak{3, 3}));
}

void TestCalendar::answeredOnSelectsThatDaysQuestions()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2022年プロマネ1"), 3);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 5);
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 4);
    t.addQuestion(4, QStringLiteral("2023年プロマネ1"), 1);
    t.addAnswer(1, 0, kToday);
    t.addAnswer(2, 1, kToday);
    t.addAnswer(2, 0, kToday); // twice on the day, listed once
    t.addAnswer(3, 0, kToday);
    t.addAnswer(4, 0, kToday.addDays(-1));
    t.addAnswer(3, 0, kToday.addDays(1));
    QCOMPARE(ids(t.db(), selection::answeredOn(kToday)), (QList<qint64>{3, 2, 1}));
    QCOMPARE(ids(t.db(), selection::answeredOn(kToday.addDays(-1))), QList<qint64>{4});
    QCOMPARE(ids(t.db(), selection::answeredOn(kToday.addDays(-2))), QList<qint64>{});
    // A day's rows are read through the history's date index, never a scan of the whole history.
    Statement plan = selection::answeredOn(kToday);
    plan.sql.prepend(QStringLiteral("EXPLAIN QUERY PLAN "));
    QSqlQuery steps = t.db().exec(plan);
    QString read;
    while (steps.next())
        read += steps.value(3).toString() + u'\n';
    QVERIFY2(read.contains(QStringLiteral("qbrecord_study_date")), qPrintable(read));
}

// Four questions answered over new year, and two runs; the clock is early on 2025-01-02 in Japan while
// it is still the 1st in UTC.
static void newYearHistory(TempDb &t)
{
    for (int id = 1; id <= 4; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    // Questions 1 to 3 get four answers each. n = 0, 4 and 8 are the wrong ones, one for each
    // question, which leaves 9 right.
    for (int n = 0; n < 12; ++n)
        t.answer(1 + n % 3, n % 4 == 0 ? 1 : 0, QDate(2024, 12, 31)); // 12 answers, 9 right
    t.answer(4, 0, QDate(2025, 1, 1));
    t.addRun(tokyo(2024, 12, 31, 20, 0), tokyo(2024, 12, 31, 20, 35, 10));
}

void TestCalendar::pageShowsDaysAndStreak()
{
    TempDb t;
    newYearHistory(t);
    // Half past midnight in Tokyo is 15:30 UTC on 1 January. A calendar that took its date from
    // UTC would treat the 1st as today, and the checks on the 2nd would fail.
    Session s(t, tokyo(2025, 1, 2, 0, 30));
    QCOMPARE(s.log.texts, QStringList{});
    QCOMPARE(s.streak(), QStringLiteral("連続学習 2日（最長 2日）"));
    QCOMPARE(s.toolTip(QDate(2024, 12, 31)), QStringLiteral("2024/12/31（火） 12問 正解 9問 学習 35分"));
    QCOMPARE(s.toolTip(QDate(2025, 1, 1)), QStringLiteral("2025/01/01（水） 1問 正解 1問 学習 0分"));
    QCOMPARE(s.toolTip(QDate(2025, 1, 2)), QStringLiteral("2025/01/02（木） 0問 正解 0問 学習 0分"));
    // Monday on top: Tuesday the 31st and Wednesday the 1st stand in one column, rows 2 and 3.
    StudyCalendarView *view = s.view();
    const QRect tuesday = view->dayRect(QDate(2024, 12, 31));
    const QRect wednesday = view->dayRect(QDate(2025, 1, 1));
    QCOMPARE(wednesday.left(), tuesday.left());
    QVERIFY(wednesday.top() > tuesday.top());
    QCOMPARE(view->dayAt(view->dayRect(QDate(2024, 2, 29)).center()), QDate(2024, 2, 29));
    QVERIFY(view->dayRect(QDate(2025, 1, 3)).isEmpty()); // tomorrow is not drawn
    QVERIFY(view->dayRect(QDate(2023, 12, 31)).isEmpty()); // before the 53 weeks
    // Each day in its step's shade; today outlined.
    QCOMPARE(s.colourAt(QDate(2024, 12, 31), {}), kStudyStepColours[int(StudyStep::Some)]);
    QCOMPARE(s.colourAt(QDate(2025, 1, 1), {}), kStudyStepColours[int(StudyStep::Few)]);
    QCOMPARE(s.colourAt(QDate(2024, 12, 30), {}), kStudyStepColours[int(StudyStep::None)]);
    const QRect today = view->dayRect(QDate(2025, 1, 2));
    // The offset cancels the centre's height and lands on top - 1, the row of pixels just above
    // the square, where the outline of today runs.
    QCOMPARE(s.colourAt(QDate(2025, 1, 2), QPoint(0, today.top() - 1 - today.center().y())), kStudyTodayColour);
}

// The learner studying now sees the minutes of this run in today's square; other days keep theirs.
void TestCalendar::runningSessionCountsToday()
{
    TempDb t;
    newYearHistory(t);
    Session s(t, tokyo(2025, 1, 2, 0, 30));
    s.clock.advance(35 * 60 * 1000);
    QCOMPARE(s.toolTip(QDate(2025, 1, 2)), QStringLiteral("2025/01/02（木） 0問 正解 0問 学習 35分"));
    QCOMPARE(s.toolTip(QDate(2024, 12, 31)), QStringLiteral("2024/12/31（火） 12問 正解 9問 学習 35分"));
    // The calendar fills its panel: squares larger than the old 8 pixels.
    QVERIFY2(s.view()->dayRect(QDate(2025, 1, 2)).width() >= 16, qPrintable(QString::number(s.view()->dayRect(QDate(2025, 1, 2)).width())));
}

void TestCalendar::clickSelectsTheDaysQuestions()
{
    TempDb t;
    newYearHistory(t);
    Session s(t, tokyo(2025, 1, 2, 0, 30));
    s.clickDay(QDate(2025, 1, 2)); // no answers: nothing happens
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<RunLogPage>());
    // The selection still holds all four questions, so the click on an empty day neither changed
    // the page nor replaced the selection.
    QCOMPARE(s.selectedIds().size(), 4);

    s.clickDay(QDate(2024, 12, 31));
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<StudyPage>());
    // Question 4 was answered only on 1 January and drops out; the other three appear once each
    // despite four answers apiece.
    QCOMPARE(s.selectedIds(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(s.log.texts, QStringList{});
}

void TestCalendar::answerMovesTheCalendar()
{
    TempDb t;
    newYearHistory(t);
    Session s(t, tokyo(2025, 1, 2, 0, 30));
    s.answer(QStringLiteral("イ"));
    QCOMPARE(s.log.texts, QStringList{});
    // Read while the study page is still in front, so the label has to follow the answer without
    // the run log page being opened. Today's first answer extends the run of two days to three.
    QCOMPARE(s.streak(), QStringLiteral("連続学習 3日（最長 3日）"));
    QCOMPARE(s.toolTip(QDate(2025, 1, 2)), QStringLiteral("2025/01/02（木） 1問 正解 0問 学習 0分"));
    QCOMPARE(s.colourAt(QDate(2025, 1, 2), {}), kStudyStepColours[int(StudyStep::Few)]);

    // Taken back, the answer leaves the day as it was.
    s.window->session().undoLastAnswer();
    QCOMPARE(s.streak(), QStringLiteral("連続学習 2日（最長 2日）"));
    QCOMPARE(s.toolTip(QDate(2025, 1, 2)), QStringLiteral("2025/01/02（木） 0問 正解 0問 学習 0分"));
    QCOMPARE(s.log.texts, QStringList{});
}

void TestCalendar::midnightMovesTheCalendar()
{
    TempDb t;
    newYearHistory(t);
    Session s(t, tokyo(2025, 1, 1, 23, 59, 50));
    QCOMPARE(s.streak(), QStringLiteral("連続学習 2日（最長 2日）"));
    auto *timer = s.page()->findChild<QTimer *>(QStringLiteral("tmrCalendarDay"));
    QVERIFY(timer && timer->isActive());
    // The clock stands ten seconds before midnight, so the timer should be due in about 10000 ms.
    // The bounds leave a second on either side for start-up time and for a small margin in the
    // wait.
    QVERIFY2(timer->remainingTime() > 9000 && timer->remainingTime() <= 11000, qPrintable(QString::number(timer->remainingTime())));

    s.clock.set(tokyo(2025, 1, 2, 0, 0, 1));
    // Moving the test clock does not make a QTimer fire, as it runs on real time, so the date
    // check is called directly.
    s.page()->checkDate();
    QCOMPARE(s.page()->calendar().today(), QDate(2025, 1, 2));
    QCOMPARE(s.streak(), QStringLiteral("連続学習 2日（最長 2日）")); // no answer yet today
    const QRect today = s.view()->dayRect(QDate(2025, 1, 2));
    QCOMPARE(s.colourAt(QDate(2025, 1, 2), QPoint(0, today.top() - 1 - today.center().y())), kStudyTodayColour);
    // The timer must be running again after the change of date, or the following midnight would go
    // unnoticed.
    QVERIFY(timer->isActive());

    // A day without answers breaks the run.
    s.clock.set(tokyo(2025, 1, 3, 0, 0, 1));
    s.page()->checkDate();
    // On the 3rd, both today and yesterday are without answers, so the current run falls to 0. The
    // longest run, 31 December and 1 January, stays at 2.
    QCOMPARE(s.streak(), QStringLiteral("連続学習 0日（最長 2日）"));
}

// Provides main with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
