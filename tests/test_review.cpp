// Spaced review: the memory model against published and hand-computed values, the grade and day rules,
// the review memory kept per answer against a fresh replay of the history, the due list and the target
// retention, on a real database with a fixed clock.
#include "fixtures.h"

#include "core/memory/fsrs.h"
#include "core/review/reviewstate.h"
#include "core/selection/statements.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/session/studysession.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"
#include "ui/app/tform1.h"
#include "ui/review/reviewpage.h"
#include "ui/study/studypage.h"
#include "ui/stats/forecastpage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QSqlQuery>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::review;
using namespace mirevo::test;

Q_DECLARE_METATYPE(mirevo::review::Grade)

namespace {

// "1@0 3@0 3@1": grade @ calendar days since the previous answer.
QList<QPair<Grade, int>> gradesOf(const QString &text)
{
    QList<QPair<Grade, int>> out;
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'@');
        out.append({Grade(parts[0].toInt()), parts[1].toInt()});
    }
    return out;
}

MemoryState stateAfter(const QString &text)
{
    std::optional<MemoryState> state;
    for (const auto &[grade, days] : gradesOf(text))
        state = state ? nextState(*state, days, grade) : initialState(grade);
    return *state;
}

study::Answer answerTo(Database &db, qint64 id, bool right, int seconds, const QDateTime &at)
{
    QueryDataset question(QStringLiteral("qryQuestSelect"));
    question.setDatabase(&db);
    question.refresh(selection::oneQuestion(id));
    if (question.isEmpty())
        qFatal("no question %lld", id);
    study::Answer a = study::Answer::forCurrentRow(question);
    a.chosen = right ? QStringLiteral("ア") : QStringLiteral("イ");
    a.judgement = study::Judgement{right};
    a.seconds = seconds;
    a.at = at;
    return a;
}

struct Recorder
{
    Database &db;
    TableDataset answers{schema::kAnswerTable};
    explicit Recorder(Database &database) : db(database)
    {
        answers.setDatabase(&db);
        answers.open();
    }
    study::RecordedAnswer answer(qint64 id, bool right, int seconds, const QDateTime &at)
    {
        return study::recordAnswer(db, answers, answerTo(db, id, right, seconds, at));
    }
};

QString describe(const QHash<qint64, QuestionMemory> &all)
{
    QList<qint64> ids = all.keys();
    std::sort(ids.begin(), ids.end());
    QStringList lines;
    for (qint64 id : ids) {
        const QuestionMemory &m = all[id];
        lines << QStringLiteral("%1 S=%2 D=%3 %4 %5")
                     .arg(id)
                     .arg(m.state.stability, 0, 'g', 17)
                     .arg(m.state.difficulty, 0, 'g', 17)
                     .arg(m.last.toString(Qt::ISODate), m.due.toString(Qt::ISODate));
    }
    return lines.join(u'\n');
}

// The kept rows and a fresh replay of the whole history agree exactly (the same doubles: both take the
// same steps in the same order).
void compareWithReplay(Database &db)
{
    const QHash<qint64, QuestionMemory> kept = loadAll(db);
    const QHash<qint64, QuestionMemory> fresh = replay(db, {}, 7);
    QCOMPARE(describe(kept), describe(fresh));
}

// Five questions answered over April 2024; on 2024-05-10 questions 1 to 3 are due, 4 and 5 later.
const QDateTime kStudyDay = tokyo(2024, 5, 10, 9);

void smallHistory(TempDb &t)
{
    for (int id = 1; id <= 5; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), 10 + id, 14);
    Recorder r(t.db());
    r.answer(1, false, 30, tokyo(2024, 5, 1, 9));  // due 5/2
    r.answer(2, true, 30, tokyo(2024, 5, 3, 9));   // due 5/5
    r.answer(3, true, 100, tokyo(2024, 5, 8, 9));  // hard: due 5/9
    r.answer(4, true, 30, tokyo(2024, 5, 1, 9));
    r.answer(4, true, 30, tokyo(2024, 5, 9, 9));   // due later
    r.answer(5, true, 30, tokyo(2024, 5, 9, 21));  // due 5/11
}

// The due list as the learner reads it: one "ID|試験|問題|中分類|想起率%|安定度(日)|次回復習日" line a row.
QStringList shownDueList(QWidget *root)
{
    auto *grid = control<QTableView>(root, "dbgReviewDue");
    QAbstractItemModel *m = grid->model();
    QStringList lines;
    for (int row = 0; row < m->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(row, c).data().toString();
        lines << cells.join(u'|');
    }
    return lines;
}

// The same figures read afresh from the database.
QStringList freshDueList(Database &db, const QDate &day)
{
    QStringList lines;
    for (const DueRow &r : dueRows(db, day))
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(r.id)
                     .arg(r.exam)
                     .arg(r.number)
                     .arg(r.category)
                     .arg(QString::number(100 * r.retrievability, 'f', 1))
                     .arg(QString::number(r.stability, 'f', 1))
                     .arg(r.due.toString(QStringLiteral("yyyy/MM/dd")));
    return lines;
}

QList<qint64> selectedIds(TForm1 &w)
{
    QList<qint64> ids;
    QueryDataset &selection = w.session().qryQuestSelect();
    selection.first();
    for (int row = 0; row < selection.recordCount(); ++row, selection.next())
        ids << selection.field(selection::list::kId).toLongLong();
    selection.first();
    return ids;
}

void answerOnStudyPage(TForm1 &w, int letter)
{
    w.PageControl1()->setCurrentWidget(w.page<StudyPage>());
    control<QComboBox>(&w, "cbxAns")->setCurrentIndex(letter);
    click(&w, "Button1");
}

} // namespace

class TestReview : public QObject
{
    Q_OBJECT

private slots:
    void publishedValues();
    void emptyListSaysWhenTheNextFallsDue_data();
    void emptyListSaysWhenTheNextFallsDue();
    void stateAfterGrades_data();
    void stateAfterGrades();
    void intervals_data();
    void intervals();
    void retrievabilityIsTargetAtStability();
    void grades_data();
    void grades();
    void daysAcrossMidnight_data();
    void daysAcrossMidnight();
    void recordedAnswerCarriesMemory();
    void answerWithNoTimeFromHistory();
    void keptMemoryMatchesReplay_data();
    void keptMemoryMatchesReplay();
    void upgradeReplaysHistory();
    void dueOrderAndFigures();
    void retentionSetting_data();
    void retentionSetting();
    void pageShowsToday();
    void selectTodaysReviews();
    void nothingDueKeepsTheSet();
    void answersMoveThePage();
    void retentionFromThePage();
    void everyTabFitsTheWindow();
    void everyChartShowsItsAxisLabelsWhole();
    void examDayForecast();
};

// py-fsrs's scheduler tests with these weights, from an earlier release that held the difficulty the
// model drifts back to, D0(Easy), within 1 to 10 (that is 1 here): the same building blocks reproduce
// its interval history and memory state exactly.
void TestReview::publishedValues()
{
    const double mean = 1.0;
    // Good, Good (learning steps of minutes: the same day), then each Good on its due day; Again, Again
    // (relearning, the same day), Good (the same day), then Good on each due day.
    const Grade g[] = {Grade::Good, Grade::Good, Grade::Good, Grade::Good, Grade::Good, Grade::Good, Grade::Again,
                       Grade::Again, Grade::Good, Grade::Good, Grade::Good, Grade::Good, Grade::Good};
    const bool scheduled[] = {false, true, true, true, true, true, false, false, true, true, true, true, true};
    MemoryState s = initialState(g[0]);
    QList<int> intervals{0};
    for (int i = 1; i < 13; ++i) {
        const int days = intervals.last();
        const double stability = days == 0 ? sameDayStability(s.stability, g[i])
            : g[i] == Grade::Again        ? forgetStability(s.stability, s.difficulty, retrievability(days, s.stability))
                                          : recallStability(s.stability, s.difficulty, retrievability(days, s.stability), g[i]);
        s = {stability, nextDifficulty(s.difficulty, g[i], mean)};
        intervals << (scheduled[i] ? interval(s.stability, 0.9) : 0);
    }
    QCOMPARE(intervals, (QList<int>{0, 2, 11, 46, 163, 497, 0, 0, 2, 4, 7, 12, 20}));

    // Again, Good the same day, Good after 1, 3, 8 and 21 days, and Good once more the same day.
    s = initialState(Grade::Again);
    for (const auto &[grade, days] : gradesOf(QStringLiteral("3@0 3@1 3@3 3@8 3@21 3@0"))) {
        const double stability = days == 0
            ? sameDayStability(s.stability, grade)
            : recallStability(s.stability, s.difficulty, retrievability(days, s.stability), grade);
        s = {stability, nextDifficulty(s.difficulty, grade, mean)};
    }
    QCOMPARE(QString::number(s.stability, 'f', 4), QStringLiteral("53.3825"));
    QCOMPARE(QString::number(s.difficulty, 'f', 4), QStringLiteral("6.3809"));
}

// Computed by hand from the formulas (D0(Easy) as is), to four decimals.
void TestReview::stateAfterGrades_data()
{
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QString>("stability");
    QTest::addColumn<QString>("difficulty");
    QTest::newRow("again, then goods over weeks") << "1@0 3@0 3@1 3@3 3@8 3@21 3@0" << "53.6269" << "6.3464";
    QTest::newRow("first answer hard") << "2@0" << "1.2931" << "5.1122";
    QTest::newRow("good, forgotten after 10 days") << "3@0 1@10" << "0.7592" << "7.3945";
    QTest::newRow("hard, hard and again the same day") << "3@0 2@5 2@0 1@0" << "1.9372" << "8.8354";
    QTest::newRow("good five times the same day: never lowered") << "3@0 3@0 3@0 3@0 3@0 3@0" << "2.3065" << "2.0837";
    QTest::newRow("forgotten every day: floor of S")
        << QStringLiteral("1@0") + QStringLiteral(" 1@1").repeated(30) << "0.0010" << "9.9780";
}

void TestReview::stateAfterGrades()
{
    QFETCH(QString, grades);
    QFETCH(QString, stability);
    QFETCH(QString, difficulty);
    const MemoryState s = stateAfter(grades);
    QCOMPARE(QString::number(s.stability, 'f', 4), stability);
    QCOMPARE(QString::number(s.difficulty, 'f', 4), difficulty);
}

void TestReview::intervals_data()
{
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("retention");
    QTest::addColumn<int>("days");
    QTest::newRow("S 10 at 0.80") << 10.0 << 0.80 << 33;
    QTest::newRow("S 10 at 0.85") << 10.0 << 0.85 << 19;
    QTest::newRow("S 10 at 0.90 is S") << 10.0 << 0.90 << 10;
    QTest::newRow("S 10 at 0.95") << 10.0 << 0.95 << 4;
    QTest::newRow("S 10 at 0.97") << 10.0 << 0.97 << 2;
    QTest::newRow("S 53.6 at 0.90 rounds") << 53.6269 << 0.90 << 54;
    QTest::newRow("never below one day") << 0.001 << 0.97 << 1;
    QTest::newRow("never above 36500 days") << 36500.0 << 0.80 << 36500;
}

void TestReview::intervals()
{
    QFETCH(double, stability);
    QFETCH(double, retention);
    QFETCH(int, days);
    QCOMPARE(interval(stability, retention), days);
}

void TestReview::retrievabilityIsTargetAtStability()
{
    for (double s : {0.5, 1.0, 7.0, 120.0}) {
        QVERIFY(qAbs(retrievability(s, s) - 0.9) < 1e-12);
        QCOMPARE(retrievability(0, s), 1.0);
        QVERIFY(retrievability(2 * s, s) < retrievability(s, s));
    }
}

void TestReview::grades_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<Grade>("grade");
    QTest::newRow("wrong") << false << 10 << Grade::Again;
    QTest::newRow("wrong and slow") << false << 200 << Grade::Again;
    QTest::newRow("right at 1:29") << true << 89 << Grade::Good;
    QTest::newRow("right at 1:30") << true << 90 << Grade::Hard;
    QTest::newRow("right at 0:00") << true << 0 << Grade::Good;
    QTest::newRow("right with no time") << true << -1 << Grade::Good;
}

void TestReview::grades()
{
    QFETCH(bool, right);
    QFETCH(int, seconds);
    QFETCH(Grade, grade);
    QCOMPARE(gradeFor(right, seconds), grade);
}

// Days are the local study dates of two answers: 23:59:50 and 00:00:20 are a day apart, 00:00:20 and
// 23:59:50 of the same date are the same day.
void TestReview::daysAcrossMidnight_data()
{
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("second");
    QTest::addColumn<int>("days");
    QTest::newRow("across midnight") << tokyo(2024, 5, 1, 23, 59, 50) << tokyo(2024, 5, 2, 0, 0, 20) << 1;
    QTest::newRow("one date") << tokyo(2024, 5, 1, 0, 0, 20) << tokyo(2024, 5, 1, 23, 59, 50) << 0;
    QTest::newRow("across a month end") << tokyo(2024, 4, 30, 22, 0) << tokyo(2024, 5, 3, 7, 0) << 3;
}

void TestReview::daysAcrossMidnight()
{
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, second);
    QFETCH(int, days);
    TempDb t;
    t.addQuestion(1);
    Recorder r(t.db());
    r.answer(1, true, 20, first);
    const study::RecordedAnswer after = r.answer(1, true, 20, second);
    const MemoryState expected = nextState(initialState(Grade::Good), days, Grade::Good);
    QCOMPARE(after.memoryAfter.state, expected);
    QCOMPARE(after.memoryAfter.last, second.date());
    QCOMPARE(after.memoryAfter.due, second.date().addDays(interval(expected.stability, kDefaultRetention)));
}

void TestReview::recordedAnswerCarriesMemory()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Recorder r(t.db());
    const auto first = r.answer(1, false, 30, tokyo(2024, 5, 1, 9));
    QVERIFY(!first.memoryBefore);
    QCOMPARE(first.memoryAfter.state, initialState(Grade::Again));
    QCOMPARE(first.memoryAfter.due, QDate(2024, 5, 2));

    const auto second = r.answer(1, true, 95, tokyo(2024, 5, 4, 9));
    QCOMPARE(second.memoryBefore, std::optional<QuestionMemory>(first.memoryAfter));
    QCOMPARE(second.memoryAfter.state, nextState(first.memoryAfter.state, 3, Grade::Hard));
    QCOMPARE(loadMemory(t.db(), 1), std::optional<QuestionMemory>(second.memoryAfter));

    // Taking the answers back puts the kept row back exactly, and removes it after the first.
    t.db().transaction([&] { restoreMemory(t.db(), 1, *second.memoryBefore); });
    QCOMPARE(loadMemory(t.db(), 1), std::optional<QuestionMemory>(first.memoryAfter));
    t.db().transaction([&] { restoreMemory(t.db(), 1, first.memoryBefore); });
    QVERIFY(!loadMemory(t.db(), 1));
    QVERIFY(!loadMemory(t.db(), 2));
}

// History rows that came without an answer time (an older file, a merge) are Good when right; rows
// without a judgement or a date are left out of the memory.
void TestReview::answerWithNoTimeFromHistory()
{
    TempDb t;
    t.addQuestion(1);
    t.addAnswer(1, 0, QDate(2024, 5, 1), QString());
    t.addAnswer(1, 0, QDate(2024, 5, 3), QStringLiteral("00:01:30"));
    t.addAnswer(1, 0, QDate(2024, 5, 5), QStringLiteral(""));
    t.db().exec(Statement(R"(INSERT INTO "qbpm:qbrecord" (ID,MIS,study_date) VALUES (1,NULL,'2024-05-06'))"));
    t.db().exec(Statement(R"(INSERT INTO "qbpm:qbrecord" (ID,MIS,study_date) VALUES (1,1,NULL))"));
    const QuestionMemory m = replay(t.db()).value(1);
    QCOMPARE(m.state, stateAfter(QStringLiteral("3@0 2@2 3@2")));
    QCOMPARE(m.last, QDate(2024, 5, 5));
}

// Random histories through the paths that store answers (one answer, answers stored together, rows
// written without the model and then rebuilt): after each step the kept rows equal a fresh replay.
void TestReview::keptMemoryMatchesReplay_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 2024u, 90210u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestReview::keptMemoryMatchesReplay()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TempDb t;
    for (int id = 1; id <= 8; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 1 + id % 23);
    Recorder r(t.db());
    FixedClock clock(tokyo(2024, 5, 1, 23, 59, 50)); // the first steps cross midnight
    for (int step = 0; step < 160; ++step) {
        const qint64 id = step < 50 ? 1 : 1 + random.bounded(8); // question 1 answered 50 times in a row
        const bool right = random.bounded(3) != 0;
        const int seconds = int(random.bounded(3)) == 0 ? 85 + int(random.bounded(10)) : int(random.bounded(200));
        const int path = random.bounded(10);
        if (path < 7) {
            r.answer(id, right, seconds, clock.now());
        } else if (path < 9) {
            // Two answers stored together, one with no answer time, as a mock exam or a merge stores them.
            const QDate day = clock.now().date();
            t.addAnswer(int(id), right ? 0 : 1, day, QString(), clock.now().time());
            t.addAnswer(int(1 + random.bounded(8)), 1, day, timetext::storeTime(seconds), clock.now().time().addSecs(1));
            QList<ReviewedAnswer> batch;
            QSqlQuery q = t.db().exec(Statement(
                R"(SELECT ID,MIS,study_date,ans_time FROM "qbpm:qbrecord" ORDER BY rowid DESC LIMIT 2)"));
            while (q.next())
                batch.prepend(*ReviewedAnswer::fromHistory(q.value(0), q.value(1), q.value(2), q.value(3)));
            t.db().transaction([&] { applyAnswers(t.db(), batch); });
        } else {
            t.addAnswer(int(id), right ? 0 : 1, clock.now().date(), QStringLiteral("00:00:10"), clock.now().time());
            t.db().transaction([&] { rebuild(t.db()); });
        }
        if (step % 10 == 0)
            compareWithReplay(t.db());
        // Mostly minutes apart (same-day repeats), sometimes days.
        clock.advance(random.bounded(4) == 0 ? qint64(random.bounded(1, 9)) * 86400000 : 40000);
    }
    compareWithReplay(t.db());
    setTargetRetention(t.db(), 0.85);
    compareWithReplay(t.db());
}

void TestReview::upgradeReplaysHistory()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.addAnswer(1, 1, QDate(2024, 4, 1));
    t.addAnswer(1, 0, QDate(2024, 4, 3), QStringLiteral("00:02:00"));
    t.addAnswer(2, 0, QDate(2024, 4, 3));
    t.db().transaction([&] {
        t.db().exec(Statement("DROP TABLE review_state"));
        t.db().exec(Statement("PRAGMA user_version=5"));
    });
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(loadAll(t.db()).value(1).state, stateAfter(QStringLiteral("1@0 2@2")));
    compareWithReplay(t.db());

    // Progress is told per slice of the history.
    QList<int> done;
    replay(t.db(), [&](int d, int total) { done << d; QCOMPARE(total, 2); }, 2);
    QCOMPARE(done, (QList<int>{0, 1, 2}));
}

void TestReview::dueOrderAndFigures()
{
    TempDb t;
    for (int id = 1; id <= 5; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), 10 + id, 14);
    const QDate today(2024, 5, 10);
    auto put = [&](qint64 id, double s, const QDate &last, const QDate &due) {
        t.db().transaction([&] { restoreMemory(t.db(), id, QuestionMemory{id, {s, 5.0}, last, due}); });
    };
    put(1, 2.0, QDate(2024, 5, 6), QDate(2024, 5, 8));   // 4 days at S 2: R lowest
    put(2, 4.0, QDate(2024, 5, 2), QDate(2024, 5, 6));   // 8 days at S 4: the same R, larger id
    put(3, 10.0, QDate(2024, 5, 1), QDate(2024, 5, 10)); // due today
    put(4, 10.0, QDate(2024, 5, 9), QDate(2024, 5, 11)); // due tomorrow
    put(5, 3.0, QDate(2024, 5, 9), QDate(2024, 6, 9));   // due in 30 days

    QCOMPARE(dueCount(t.db(), today), 3);
    QueryDataset selection(QStringLiteral("qryQuestSelect"));
    selection.setDatabase(&t.db());
    selection.refresh(dueOn(today));
    QList<qint64> ids;
    for (bool more = !selection.isEmpty(); more; more = selection.next())
        ids << selection.field(selection::list::kId).toLongLong();
    QCOMPARE(ids, (QList<qint64>{1, 2, 3}));

    const QList<DueRow> rows = dueRows(t.db(), today);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].id, 1);
    QCOMPARE(rows[0].number, 11);
    QCOMPARE(QString::number(rows[0].retrievability * 100, 'f', 1), QString::number(retrievability(4, 2) * 100, 'f', 1));
    QCOMPARE(rows[2].due, QDate(2024, 5, 10));

    const QList<int> ahead = dueAhead(t.db(), today, 30);
    QCOMPARE(ahead.size(), 30);
    QCOMPARE(ahead[0], 1);
    QCOMPARE(ahead[29], 1);
    QCOMPARE(std::accumulate(ahead.begin(), ahead.end(), 0), 2);
}

void TestReview::retentionSetting_data()
{
    QTest::addColumn<double>("retention");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lowest") << 0.80 << true;
    QTest::newRow("highest") << 0.97 << true;
    QTest::newRow("below") << 0.79 << false;
    QTest::newRow("above") << 0.98 << false;
}

void TestReview::retentionSetting()
{
    QFETCH(double, retention);
    QFETCH(bool, accepted);
    TempDb t;
    t.addQuestion(1);
    Recorder r(t.db());
    QCOMPARE(targetRetention(t.db()), kDefaultRetention);
    const auto recorded = r.answer(1, true, 20, tokyo(2024, 5, 1, 9));
    bool thrown = false;
    try {
        setTargetRetention(t.db(), retention);
    } catch (const DbError &) {
        thrown = true;
    }
    QCOMPARE(thrown, !accepted);
    const double kept = accepted ? retention : kDefaultRetention;
    QCOMPARE(targetRetention(t.db()), kept);
    const QuestionMemory m = *loadMemory(t.db(), 1);
    QCOMPARE(m.state, recorded.memoryAfter.state);
    QCOMPARE(m.due, m.last.addDays(interval(m.state.stability, kept)));
    t.reopen();
    QCOMPARE(targetRetention(t.db()), kept);
}

// Nothing due today: the list says so and names the next day something falls due, near or beyond the
// chart's 30 days; with nothing answered it says how reviews come.
void TestReview::emptyListSaysWhenTheNextFallsDue_data()
{
    QTest::addColumn<int>("dueInDays"); // 0: nothing answered
    QTest::addColumn<QString>("second");
    QTest::newRow("in three days") << 3 << QStringLiteral("次の復習は 5月13日（3日後）、1問です");
    QTest::newRow("beyond the chart") << 45 << QStringLiteral("次の復習は 6月24日（45日後）、1問です");
    QTest::newRow("nothing answered") << 0 << QStringLiteral("問題を解くと、思い出せる見込みが下がる頃に復習の予定が入ります");
}

void TestReview::emptyListSaysWhenTheNextFallsDue()
{
    QFETCH(int, dueInDays);
    QFETCH(QString, second);
    TempDb t;
    t.addQuestion(1);
    if (dueInDays) {
        t.answer(1, 0, kStudyDay.date().addDays(-1));
        review::rebuild(t.db());
        t.db().exec(Statement("UPDATE review_state SET due_date=:due")
                        .bind(QStringLiteral(":due"), timetext::storeDate(kStudyDay.date().addDays(dueInDays))));
    }
    WindowSession s(t, kStudyDay);
    QWidget *page = s.window->page<ReviewPage>();
    QCOMPARE(text(page, "edtReviewDue"), QStringLiteral("0"));
    QCOMPARE(text(page, "lblReviewEmpty"), QStringLiteral("今日の復習はありません\n") + second);
    QVERIFY(!control(page, "lblReviewEmpty")->isHidden());
    QCOMPARE(s.log.texts, QStringList());
}

void TestReview::pageShowsToday()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, kStudyDay);
    QWidget *page = s.window->page<ReviewPage>();
    QCOMPARE(text(page, "edtReviewDue"), QStringLiteral("3"));
    QVERIFY(control(page, "lblReviewEmpty")->isHidden());
    const QStringList shown = shownDueList(page);
    QCOMPARE(shown, freshDueList(*s.window->session().database(), kStudyDay.date()));
    // Lowest chance of recall first: question 1 (forgotten 9 days ago) before 2 and 3.
    QCOMPARE(shown.value(0).section(u'|', 0, 0), QStringLiteral("1"));
    QCOMPARE(shown.value(0).section(u'|', 1, 3), QStringLiteral("2023年プロマネ1|11|プロジェクトマネジメント"));
    QCOMPARE(shown.value(0).section(u'|', 6), QStringLiteral("2024/05/02"));
    QCOMPARE(shown.value(0).section(u'|', 4, 4),
             QString::number(100 * retrievability(9, kWeights[0]), 'f', 1));
    auto *grid = control<QTableView>(page, "dbgReviewDue");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"ID", "試験", "問題", "中分類", "想起率%", "安定度(日)", "次回復習日"}));
    QCOMPARE(s.window->page<ReviewPage>()->aheadCounts(), dueAhead(*s.window->session().database(), kStudyDay.date(), 30));
    QCOMPARE(s.log.texts, QStringList());
}

void TestReview::selectTodaysReviews()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, kStudyDay);
    s.window->PageControl1()->setCurrentWidget(s.window->page<ReviewPage>());
    click(s.window->page<ReviewPage>(), "btnReviewDue");
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<StudyPage>());
    QCOMPARE(text(s.window.get(), "dbeID"), QStringLiteral("1"));
    QCOMPARE(selectedIds(*s.window), (QList<qint64>{1, 2, 3}));
    QCOMPARE(s.log.texts, QStringList());
}

void TestReview::nothingDueKeepsTheSet()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, tokyo(2024, 5, 1, 12)); // before any answer falls due
    const QList<qint64> before = selectedIds(*s.window);
    s.window->PageControl1()->setCurrentWidget(s.window->page<ReviewPage>());
    QCOMPARE(text(s.window->page<ReviewPage>(), "edtReviewDue"), QStringLiteral("0"));
    click(s.window->page<ReviewPage>(), "btnReviewDue");
    QCOMPARE(s.log.firstLines(), QStringList{QStringLiteral("今日復習する問題はありません。選択中の問題はそのままです。")});
    QCOMPARE(selectedIds(*s.window), before);
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<ReviewPage>());
}

// Each answer moves only its own question on the page; the page then shows what a fresh read shows, also
// after midnight.
void TestReview::answersMoveThePage()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, kStudyDay);
    Database &db = *s.window->session().database();
    click(s.window->page<ReviewPage>(), "btnReviewDue");
    for (int i = 0; i < 3; ++i) {
        const qint64 id = text(s.window.get(), "dbeID").toLongLong();
        answerOnStudyPage(*s.window, i == 1 ? 1 : 0); // question 2 wrong, the others right
        const QuestionMemory m = *loadMemory(db, id);
        QCOMPARE(text(s.window.get(), "lblNextReview"),
                 QStringLiteral("次回の復習 ") + m.due.toString(QStringLiteral("yyyy/MM/dd")));
        const QDate today = s.clock.today();
        QCOMPARE(shownDueList(s.window->page<ReviewPage>()), freshDueList(db, today));
        QCOMPARE(text(s.window->page<ReviewPage>(), "edtReviewDue"), QString::number(dueCount(db, today)));
        QCOMPARE(s.window->page<ReviewPage>()->aheadCounts(), dueAhead(db, today, 30));
        if (i == 2)
            break; // the last of the set: its answer stays shown
        click(s.window.get(), "Button2");
        QCOMPARE(text(s.window.get(), "lblNextReview"), QString());
        if (i == 1)
            s.clock.set(tokyo(2024, 5, 11, 0, 0, 20)); // past midnight: question 5 falls due
    }
    // Taking the last answer back puts its question's memory back as a replay of what is left has it.
    const study::RecordedAnswer undone = s.window->session().undoLastAnswer();
    QCOMPARE(loadMemory(db, undone.answer.id), undone.memoryBefore);
    compareWithReplay(db);
    QCOMPARE(shownDueList(s.window->page<ReviewPage>()), freshDueList(db, s.clock.today()));
    QCOMPARE(s.window->page<ReviewPage>()->aheadCounts(), dueAhead(db, s.clock.today(), 30));
    QCOMPARE(s.log.texts, QStringList());
}

void TestReview::retentionFromThePage()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, kStudyDay);
    Database &db = *s.window->session().database();
    auto *spin = control<QDoubleSpinBox>(s.window->page<ReviewPage>(), "spnRetention");
    QCOMPARE(spin->value(), 0.90);
    spin->setValue(0.80);
    QCOMPARE(targetRetention(db), 0.80);
    compareWithReplay(db);
    QCOMPARE(shownDueList(s.window->page<ReviewPage>()), freshDueList(db, kStudyDay.date()));
    QCOMPARE(s.window->page<ReviewPage>()->aheadCounts(), dueAhead(db, kStudyDay.date(), 30));
    QCOMPARE(s.log.texts, QStringList());
}

// Every tab side by side at the window's width, with no scroll arrows hiding any of them.
void TestReview::everyTabFitsTheWindow()
{
    TempDb t;
    WindowSession s(t, kStudyDay);
    QTabWidget *tabs = s.window->PageControl1();
    QCOMPARE(tabs->count(), 14);
    QCOMPARE(tabs->tabText(tabs->indexOf(s.window->page<ReviewPage>())), QStringLiteral("復習"));
    QCOMPARE(tabs->indexOf(s.window->page<ReviewPage>()), tabs->indexOf(s.window->page<ForecastPage>()) + 1);
    QTabBar *bar = tabs->tabBar();
    const QRect last = bar->tabRect(bar->count() - 1);
    s.window->resize(1270, 720); // the pages' laid-out width (a smaller window scrolls them)
    QCOMPARE(tabs->width(), 1270);
    QVERIFY2(last.right() < tabs->width(), qPrintable(QString::number(last.right())));
    for (QObject *child : bar->children())
        if (auto *arrow = qobject_cast<QWidget *>(child))
            QVERIFY(!arrow->isVisible());
}

void TestReview::examDayForecast()
{
    TempDb t;
    smallHistory(t);
    WindowSession s(t, kStudyDay);
    ForecastPage *page = s.window->page<ForecastPage>();
    const review::ExamDayForecast &e = page->examDayForecast();
    QVERIFY(e.valid);
    QCOMPARE(e.day, QDate(2024, 10, 13));
    // All five questions are project management ones, all answered: the category's chance is the mean of
    // R + (1 − R)/4 over them on the exam day.
    double sum = 0;
    for (const QuestionMemory &m : loadAll(*s.window->session().database()))
        sum += chanceOn(m, e.day);
    QCOMPARE(e.categoryChance[13], sum / 5);
    QVERIFY(text(page, "lblExamDayForecast").startsWith(QStringLiteral("試験日（2024/10/13）まで何も復習しなければ")));
    const double before = e.expectedScore;
    answerOnStudyPage(*s.window, 0);
    QVERIFY(page->examDayForecast().expectedScore != before);
}

// No axis label of any chart of the window is cut down to "…" (the review page's 30 days were).
void TestReview::everyChartShowsItsAxisLabelsWhole()
{
    TempDb t;
    t.addQuestion(1);
    WindowSession s(t, kStudyDay);
    s.window->resize(1366, 768);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    int labels = 0;
    for (QChartView *view : s.window->findChildren<QChartView *>()) {
        s.window->PageControl1()->setCurrentWidget(pageOf(*s.window, view));
        QCoreApplication::processEvents(); // laid out and painted as the learner sees it
        for (QGraphicsItem *item : view->scene()->items()) {
            const auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible())
                continue;
            ++labels;
            const QString shown = text->toPlainText();
            // Qt Charts cuts with three dots.
            QVERIFY2(!shown.contains(u'…') && !shown.contains(QStringLiteral("...")),
                     qPrintable(view->objectName() + u' ' + shown));
        }
    }
    QVERIFY(labels > 30); // the labels were there to look at
}

QTEST_MAIN(TestReview)
#include "test_review.moc"
