// Mock exam: how many questions each category gets, which questions are drawn, an attempt taken up again
// after the program closed, running out of time, the score's arithmetic, and the answer history written
// only when the paper is scored, all in one transaction.
#include "fixtures.h"

#include "core/bank/examlist.h"
#include "core/editor/draftstore.h"
#include "core/mock/mockattempt.h"
#include "core/mock/mockdraw.h"
#include "core/stats/forecast.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"
#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "ui/mock/mockexampage.h"
#include "ui/study/studypage.h"
#include "ui/widgets/colours.h"

#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineSeries>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::mock;
using namespace mirevo::test;

Q_DECLARE_METATYPE(mirevo::mock::CategoryPlaces)

namespace {

constexpr int kPM = 14;

// Places by category number; the others 0.
CategoryPlaces places(std::initializer_list<std::pair<int, int>> byNumber, int others = 0)
{
    CategoryPlaces p;
    p.fill(others);
    for (const auto &[number, n] : byNumber)
        p[number - 1] = n;
    return p;
}

QString show(const CategoryPlaces &p)
{
    QStringList parts;
    for (int c = 0; c < int(p.size()); ++c)
        if (p[c])
            parts << QStringLiteral("%1:%2").arg(c + 1).arg(p[c]);
    return parts.join(u' ');
}

int scalar(Database &db, const char *sql)
{
    return db.scalar(Statement(sql)).toInt();
}

// A bank of one recent paper: 30 questions of category 14 (ids 1-30, answer ア), 20 of category 3
// (ids 31-50, answer イ), on 2023年プロマネ1; its weights give category 14 15 places and category 3 10.
void paperBank(TempDb &t)
{
    for (int id = 1; id <= 30; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, kPM, QStringLiteral("WBS"), QStringLiteral("ア"));
    for (int id = 31; id <= 50; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 3, QStringLiteral("CPU"), QStringLiteral("イ"));
}

// The history table as the window holds it, and a recorder storing through the same path as study answers.
struct History
{
    TableDataset table{schema::kAnswerTable};
    Database &db;
    explicit History(Database &d) : db(d)
    {
        table.setDatabase(&db);
        table.open();
    }
    MockAttempt::Recorder recorder()
    {
        return [this](const QList<study::Answer> &answers, const std::function<void()> &also) {
            study::recordAnswers(db, table, answers, also);
        };
    }
};

const QDateTime kStart = QDateTime(QDate(2024, 5, 1), QTime(23, 50, 0));

// Three 午前Ⅱ papers beside paperBank's 2023年プロマネ1 (the first part, never a paper of its own here):
// 2023年プロマネ2 stored out of number order (its question n has id 100 + (n × 7) % 25, answer ア for the
// odd numbers, イ for the even ones, categories 14 and 3 by turns), 2022年プロマネ2 with three questions,
// 2008年プロマネ with one, and an own set.
void pastPapersBank(TempDb &t)
{
    paperBank(t);
    for (int n = 25; n >= 1; --n)
        t.addQuestion(100 + (n * 7) % 25, QStringLiteral("2023年プロマネ2"), n, n % 2 ? kPM : 3, QStringLiteral("WBS"),
                      n % 2 ? QStringLiteral("ア") : QStringLiteral("イ"));
    for (int n = 1; n <= 3; ++n)
        t.addQuestion(200 + n, QStringLiteral("2022年プロマネ2"), n);
    t.addQuestion(250, QStringLiteral("2008年プロマネ"), 1);
    t.addQuestion(300, QStringLiteral("自作問題"), 1);
}

// 2023年プロマネ2's ids in number order, without those set aside.
QList<qint64> examIds(const QList<int> &aside = {})
{
    QList<qint64> ids;
    for (int n = 1; n <= 25; ++n)
        if (!aside.contains(100 + (n * 7) % 25))
            ids << 100 + (n * 7) % 25;
    return ids;
}

QList<qint64> paperIds(const QList<PaperQuestion> &paper)
{
    QList<qint64> ids;
    for (const PaperQuestion &q : paper)
        ids << q.id;
    return ids;
}

} // namespace

class TestMock : public QObject
{
    Q_OBJECT

private slots:
    void countsFromWeights_data();
    void countsFromWeights();
    void orderWithinCategory();
    void drawOnTheBank();
    void resumesAfterClosing();
    void oneAttemptAtATime();
    void timeRunsOut();
    void predictionErrorOverAttempts();
    void scoreArithmetic_data();
    void scoreArithmetic();
    void resultOfAnAttempt();
    void historyOnlyWhenScored();
    void failedScoringStoresNothing();
    void sitAPaperInTheWindow();
    void resumesAfterTheWindowCloses();
    void timeRunsOutInTheWindow();
    void wrongOnesGoToTheStudyPage();
    void everyTabFitsTheWindow();
    void pastPaperInNumberOrder();
    void pastPaperRefused_data();
    void pastPaperRefused();
    void olderAttemptsWereDrawn();
    void sitAPastPaperInTheWindow();
};

void TestMock::countsFromWeights_data()
{
    QTest::addColumn<CategoryPlaces>("weights");
    QTest::addColumn<CategoryPlaces>("available");
    QTest::addColumn<CategoryPlaces>("expected");
    const CategoryPlaces plenty = places({}, 100);
    // 17, 13, 10 of 40: shares 10.625, 8.125, 6.25; the one place left goes to the largest part.
    QTest::newRow("largest remainder") << places({{1, 17}, {2, 13}, {3, 10}}) << plenty
                                       << places({{1, 11}, {2, 8}, {3, 6}});
    // 1, 3, 46 of 50: shares 0.5, 1.5, 23; equal parts, the larger weight wins.
    QTest::newRow("tie: larger weight") << places({{1, 1}, {2, 3}, {3, 46}}) << plenty
                                        << places({{2, 2}, {3, 23}});
    // 48, 1, 1 of 50: shares 24, 0.5, 0.5; equal parts and weights, the lower number wins.
    QTest::newRow("tie: lower number") << places({{1, 48}, {7, 1}, {3, 1}}) << plenty
                                       << places({{1, 24}, {3, 1}});
    // As the first row, but category 1 holds only 10 questions: its extra place goes to the next part (3).
    QTest::newRow("short category, one place") << places({{1, 17}, {2, 13}, {3, 10}})
                                               << places({{1, 10}}, 100) << places({{1, 10}, {2, 8}, {3, 7}});
    // Category 1 holds 5: its six places go round the others by part, 3 before 2.
    QTest::newRow("short category, many places") << places({{1, 17}, {2, 13}, {3, 10}})
                                                 << places({{1, 5}}, 100) << places({{1, 5}, {2, 11}, {3, 9}});
    // Categories 1-3 hold 15 questions between them: the other 10 places go to the categories the recent
    // papers never asked about, one each by number.
    QTest::newRow("weighted categories run out") << places({{1, 17}, {2, 13}, {3, 10}})
                                                 << places({{1, 5}, {2, 5}, {3, 5}}, 4)
                                                 << places({{1, 5}, {2, 5}, {3, 5}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1},
                                                            {10, 1}, {11, 1}, {12, 1}, {13, 1}});
    // Only categories 2 and 3 have questions left, 4 and 6: every available question is taken.
    QTest::newRow("bank smaller than a paper") << places({{1, 17}, {2, 13}, {3, 10}})
                                               << places({{2, 4}, {3, 6}}) << places({{2, 4}, {3, 6}});
}

void TestMock::countsFromWeights()
{
    QFETCH(CategoryPlaces, weights);
    QFETCH(CategoryPlaces, available);
    QFETCH(CategoryPlaces, expected);
    QCOMPARE(show(paperCounts(weights, available)), show(expected));
}

// Never answered first, then the questions answered longest ago; equals in an order the seed decides.
void TestMock::orderWithinCategory()
{
    const QList<Candidate> candidates{
        {1, kPM, QDate(2024, 3, 1)}, {2, kPM, {}}, {3, kPM, QDate(2023, 12, 1)}, {4, kPM, {}},
        {5, kPM, QDate(2024, 1, 1)}, {6, kPM, QDate(2024, 1, 1)}, {7, 3, {}}};
    const CategoryPlaces counts = places({{kPM, 5}});
    QSet<QString> orders;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        QStringList ids;
        for (const PaperQuestion &q : drawPaper(candidates, counts, seed)) {
            QCOMPARE(q.category, kPM);
            ids << QString::number(q.id);
        }
        QCOMPARE(ids.size(), 5);
        QCOMPARE(QSet<QString>(ids.begin(), ids.begin() + 2), (QSet<QString>{"2", "4"}));
        QCOMPARE(ids[2], QStringLiteral("3"));
        QVERIFY(ids[3] == "5" || ids[3] == "6");
        QVERIFY(!ids.contains("1"));
        orders << ids.join(u',');
        // The same seed draws the same paper.
        QCOMPARE(drawPaper(candidates, counts, seed).size(), 5);
        QCOMPARE(drawPaper(candidates, counts, seed)[0].id, qint64(ids[0].toInt()));
    }
    QCOMPARE(orders.size(), 4); // both never-answered orders × both orders of the equal days
}

// The whole draw on a database: weights from the recent papers, last answer days from the question table.
void TestMock::drawOnTheBank()
{
    TempDb t;
    paperBank(t);
    for (int id = 1; id <= 20; ++id)
        t.answer(id, 0, QDate(2024, 4, 1).addDays(id));
    const auto weights = stats::PaperWeights::load(t.db()).paperQuestions;
    const QList<PaperQuestion> paper = drawPaper(t.db(), weights, 7);
    QCOMPARE(paper.size(), kPaperQuestions);
    QList<qint64> pm, cpu;
    for (const PaperQuestion &q : paper)
        (q.category == kPM ? pm : cpu) << q.id;
    QCOMPARE(pm.size(), 15);
    QCOMPARE(cpu.size(), 10);
    // The ten never answered (21-30), then the five answered longest ago (1-5).
    QList<qint64> sorted = pm;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, (QList<qint64>{1, 2, 3, 4, 5, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    QCOMPARE(QList<qint64>(pm.begin() + 10, pm.end()), (QList<qint64>{1, 2, 3, 4, 5}));
    // Categories in number order on the paper.
    QCOMPARE(paper.first().category, 3);
}

// Each choice is stored with the seconds left; the countdown does not run while the program is closed.
void TestMock::resumesAfterClosing()
{
    TempDb t;
    paperBank(t);
    FixedClock clock(kStart);
    const auto paper = drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 1);
    qint64 id = 0;
    {
        MockAttempt a = MockAttempt::start(t.db(), clock, paper, 0.4);
        id = a.id();
        clock.advance(60'000);
        a.choose(3, QStringLiteral("ウ"));
        a.setFlagged(4, true);
        clock.advance(100'000);
        QCOMPARE(a.timeLeft(), kTimeLimitSeconds - 160);
        a.suspend(); // the window closes
    }
    clock.advance(3 * 3600'000); // across midnight, program closed
    t.close();
    t.reopen();
    {
        std::optional<MockAttempt> a = MockAttempt::running(t.db(), clock);
        QVERIFY(a);
        QCOMPARE(a->id(), id);
        QVERIFY(a->isSuspended());
        clock.advance(300'000); // the program runs, the paper is not in front of the learner
        QCOMPARE(a->timeLeft(), kTimeLimitSeconds - 160);
        QCOMPARE(a->question(3).chosen, QStringLiteral("ウ"));
        QVERIFY(a->question(4).flagged);
        QCOMPARE(a->unanswered(), kPaperQuestions - 1);
        for (int p = 1; p <= a->size(); ++p)
            QCOMPARE(a->question(p).id, paper[p - 1].id);
        a->resume();
        clock.advance(40'000);
        a->choose(5, QStringLiteral("ア"));
        // A crash now: no close stored the seconds; the last choice did.
    }
    clock.advance(600'000);
    std::optional<MockAttempt> a = MockAttempt::running(t.db(), clock);
    QVERIFY(a);
    QCOMPARE(a->timeLeft(), kTimeLimitSeconds - 200);
    QCOMPARE(a->question(5).chosen, QStringLiteral("ア"));
    QCOMPARE(countdownText(a->timeLeft()), QStringLiteral("36:40"));
}

void TestMock::oneAttemptAtATime()
{
    TempDb t;
    paperBank(t);
    FixedClock clock(kStart);
    const auto paper = drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 1);
    MockAttempt::start(t.db(), clock, paper, {});
    QVERIFY_THROWS_EXCEPTION(DbError, MockAttempt::start(t.db(), clock, paper, {}));
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM mock_attempt"), 1);
    // Even a write that skipped the check is refused by the file.
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().exec(Statement("INSERT INTO mock_attempt (started,time_limit,time_left,"
                                                            "questions) VALUES ('x',1,1,1)")));
    QVERIFY_THROWS_EXCEPTION(DbError, MockAttempt::start(t.db(), clock, {}, {}));
}

void TestMock::timeRunsOut()
{
    TempDb t;
    paperBank(t);
    FixedClock clock(kStart);
    History history(t.db());
    MockAttempt a =
        MockAttempt::start(t.db(), clock, drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 1), 0.5);
    clock.advance(600'000);
    a.choose(1, QStringLiteral("ア"));
    clock.advance((kTimeLimitSeconds - 600 - kWarningSeconds) * 1000);
    QCOMPARE(a.timeLeft(), kWarningSeconds);
    QCOMPARE(countdownText(a.timeLeft()), QStringLiteral("05:00"));
    QVERIFY(!a.timeUp());
    clock.advance(kWarningSeconds * 1000 + 30'000); // a late tick
    QCOMPARE(a.timeLeft(), 0);
    QVERIFY(a.timeUp());
    QCOMPARE(countdownText(a.timeLeft()), QStringLiteral("00:00"));
    const MockResult r = a.finish(history.recorder());
    QCOMPARE(r.score.secondsUsed, kTimeLimitSeconds);
    QCOMPARE(usedText(r.score.secondsUsed), QStringLiteral("40分00秒"));
    QCOMPARE(r.score.questions, kPaperQuestions);
    QVERIFY(!MockAttempt::running(t.db(), clock));
}

// How far the kept expected scores were from the scores: attempts that kept none are left out.
void TestMock::predictionErrorOverAttempts()
{
    auto attempt = [](int right, std::optional<double> expected) {
        mock::AttemptScore a;
        a.questions = 25;
        a.right = right;
        a.expectedScore = expected;
        return a;
    };
    // 60 against 50 (+10), 40 against 46 (−6), 80 against 74 (+6); one with no forecast.
    const mock::PredictionError e =
        mock::predictionError({attempt(15, 50.0), attempt(10, 46.0), attempt(20, std::nullopt), attempt(20, 74.0)});
    QCOMPARE(e.attempts, 3);
    QVERIFY(qAbs(e.meanAbsolute - 22.0 / 3) < 1e-12);
    QVERIFY(qAbs(e.meanSigned - 10.0 / 3) < 1e-12);
    QCOMPARE(mock::predictionError({}).attempts, 0);
}

void TestMock::scoreArithmetic_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("text");
    QTest::newRow("pass mark") << 25 << 15 << QStringLiteral("15/25問（60%） 合格");
    QTest::newRow("one short") << 25 << 14 << QStringLiteral("14/25問（56%） 不合格");
    QTest::newRow("72 %") << 25 << 18 << QStringLiteral("18/25問（72%） 合格");
    QTest::newRow("none right") << 25 << 0 << QStringLiteral("0/25問（0%） 不合格");
    QTest::newRow("all right") << 25 << 25 << QStringLiteral("25/25問（100%） 合格");
    // A bank too small for a whole paper: 60 % of 7 is 5 (4.2 rounded up), 57 % is shown rounded.
    QTest::newRow("short paper, 4 of 7") << 7 << 4 << QStringLiteral("4/7問（57%） 不合格");
    QTest::newRow("short paper, 5 of 7") << 7 << 5 << QStringLiteral("5/7問（71%） 合格");
}

void TestMock::scoreArithmetic()
{
    QFETCH(int, questions);
    QFETCH(int, right);
    QFETCH(QString, text);
    AttemptScore s;
    s.questions = questions;
    s.right = right;
    QCOMPARE(s.scoreText(), text);
}

// The stored result: score, time used, the table per category, each question's choice and right letter.
void TestMock::resultOfAnAttempt()
{
    TempDb t;
    paperBank(t);
    FixedClock clock(kStart);
    History history(t.db());
    const auto paper = drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 3);
    MockAttempt a = MockAttempt::start(t.db(), clock, paper, 0.25, 52.0);
    // Category 3 (positions 1-10, answer イ): 6 right, 2 wrong, 2 unanswered.
    // Category 14 (positions 11-25, answer ア): 10 right, 5 wrong.
    for (int p = 1; p <= 8; ++p) {
        clock.advance(30'000);
        a.choose(p, p <= 6 ? QStringLiteral("イ") : QStringLiteral("エ"));
    }
    for (int p = 11; p <= 25; ++p) {
        clock.advance(30'000);
        a.choose(p, p <= 20 ? QStringLiteral("ア") : QStringLiteral("ウ"));
    }
    a.choose(8, QString()); // taken back: unanswered again
    a.choose(7, QStringLiteral("イ")); // changed to the right one
    QCOMPARE(a.unanswered(), 3);
    const MockResult r = a.finish(history.recorder());
    QCOMPARE(r.score.right, 17);
    QCOMPARE(r.score.scoreText(), QStringLiteral("17/25問（68%） 合格"));
    QCOMPARE(r.score.secondsUsed, 23 * 30);
    QCOMPARE(r.score.passChance.value_or(-1), 0.25);
    QCOMPARE(r.categories.size(), 2);
    QCOMPARE(r.categories[0].category, 3);
    QCOMPARE(r.categories[0].questions, 10);
    QCOMPARE(r.categories[0].right, 7);
    QCOMPARE(r.categories[1].category, kPM);
    QCOMPARE(r.categories[1].questions, 15);
    QCOMPARE(r.categories[1].right, 10);
    QCOMPARE(r.questions[0].correct, QStringLiteral("イ"));
    QVERIFY(r.questions[0].right());
    QVERIFY(!r.questions[8].answered());
    QVERIFY(!r.questions[8].right());
    // Kept: the list of scored attempts reads the same.
    const QList<AttemptScore> all = scoredAttempts(t.db());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].scoreText(), r.score.scoreText());
    QCOMPARE(all[0].started, kStart);
    QCOMPARE(all[0].finished, kStart.addSecs(23 * 30));
    QCOMPARE(loadResult(t.db(), a.id()).categories[1].right, 10);
}

// Nothing goes into the history while the paper runs; when it is scored every answered question does, as
// a study answer would (marks, kept statistics), and no unanswered one.
void TestMock::historyOnlyWhenScored()
{
    TempDb t;
    paperBank(t);
    t.answer(31, 1, QDate(2024, 4, 1));
    FixedClock clock(kStart);
    History history(t.db());
    const auto paper = drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 5);
    MockAttempt a = MockAttempt::start(t.db(), clock, paper, {});
    QMap<qint64, QString> chosen;
    for (int p = 1; p <= 20; ++p) {
        clock.advance(20'000 + p * 1000);
        const QString letter = p % 3 ? QStringLiteral("ア") : QStringLiteral("イ");
        a.choose(p, letter);
        chosen[a.question(p).id] = letter;
    }
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM \"qbpm:qbrecord\""), 1);
    QCOMPARE(history.table.recordCount(), 1);

    QSignalSpy appended(&history.table, &Dataset::rowsAppended);
    const MockResult r = a.finish(history.recorder());
    QCOMPARE(appended.size(), 20);
    QCOMPARE(history.table.recordCount(), 21);
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM \"qbpm:qbrecord\""), 21);
    QCOMPARE(scalar(t.db(), "SELECT sum(answers) FROM question_counts"), 21);
    QSqlQuery q = t.db().exec(Statement("SELECT h.ID,h.ANS,h.HANTEI,h.DATE_TIME,h.ans_time,b.HANTEI,b.CORRECT "
                                        "FROM \"qbpm:qbrecord\" h JOIN qbpm b ON b.ID=h.ID WHERE h.rowid>1 ORDER BY h.rowid"));
    int rows = 0, seconds = 0;
    while (q.next()) {
        ++rows;
        const qint64 id = q.value(0).toLongLong();
        QVERIFY(chosen.contains(id));
        QCOMPARE(q.value(1).toString(), chosen[id]);
        const QString mark = chosen[id] == q.value(6).toString() ? kRight : kWrong;
        QCOMPARE(q.value(2).toString(), mark);
        QCOMPARE(q.value(5).toString(), mark); // the question's last-answer mark moved too
        QCOMPARE(q.value(3).toString(), QStringLiteral("2024-05-02 00:00:10"));
        seconds += timetext::readTimeSeconds(q.value(4).toString());
    }
    QCOMPARE(rows, 20);
    QCOMPARE(seconds, r.score.secondsUsed); // the gaps between choices add up to the time used
    // The unanswered questions have no history and no mark.
    for (int p = 21; p <= 25; ++p)
        QVERIFY(!chosen.contains(a.question(p).id));
}

// A scoring whose commit fails stores nothing: no history row, no mark, no score; the attempt still runs.
void TestMock::failedScoringStoresNothing()
{
    TempDb t;
    paperBank(t);
    FixedClock clock(kStart);
    History history(t.db());
    const auto paper = drawPaper(t.db(), stats::PaperWeights::load(t.db()).paperQuestions, 5);
    MockAttempt a = MockAttempt::start(t.db(), clock, paper, {});
    for (int p = 1; p <= 10; ++p)
        a.choose(p, QStringLiteral("ア"));
    auto failing = [&](const QList<study::Answer> &answers, const std::function<void()> &also) {
        study::recordAnswers(t.db(), history.table, answers, [&] {
            also();
            throw DbError(QStringLiteral("disk I/O error"), DbFault::DiskFull);
        });
    };
    QVERIFY_THROWS_EXCEPTION(DbError, a.finish(failing));
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM \"qbpm:qbrecord\""), 0);
    QCOMPARE(history.table.recordCount(), 0);
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM qbpm WHERE HANTEI IS NOT NULL"), 0);
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM mock_attempt WHERE finished IS NULL AND score IS NULL"), 1);
    QCOMPARE(a.unanswered(), 15);
    // Scoring again works.
    QCOMPARE(a.finish(history.recorder()).score.questions, kPaperQuestions);
    QCOMPARE(scalar(t.db(), "SELECT count(*) FROM \"qbpm:qbrecord\""), 10);
}

namespace {

// The window on the fixture's database with the mock page in front; the question before scoring an
// unfinished paper is answered by `answer` and collected.
struct MockWindow : WindowSession
{
    QStringList asked;
    bool answer = true;

    MockWindow(TempDb &t, const QDateTime &now) : WindowSession(t, now)
    {
        page()->setConfirm([this](QWidget *, const QString &text) {
            asked << text;
            return answer;
        });
        window->PageControl1()->setCurrentWidget(page());
    }
    MockExamPage *page() const { return window->page<MockExamPage>(); }
    QString time() const { return text(w(), "lblMockTime"); }
    // A key as the learner types it on the paper.
    void key(Qt::Key key, char text = 0)
    {
        QWidget *target = control(w(), "cbxMockAns");
        if (text)
            QTest::keyClick(target, text);
        else
            QTest::keyClick(target, key);
    }
    void wait(int seconds)
    {
        clock.advance(seconds * 1000);
        page()->tick();
    }
    int historyRows() const { return window->session().tblAnsRecord().recordCount(); }
};

} // namespace

// Start, answer with the keys and the strip, see the countdown, and score after being asked.
void TestMock::sitAPaperInTheWindow()
{
    TempDb t;
    paperBank(t);
    MockWindow s(t, kStart);
    click(s.w(), "btnMockStart");
    QVERIFY(s.page()->attempt());
    QCOMPARE(s.time(), QStringLiteral("40:00"));
    QVERIFY(s.page()->stripButton(kPaperQuestions));
    QCOMPARE(text(s.w(), "edtMockID"), QString::number(s.page()->attempt()->question(1).id));
    QVERIFY(!control(s.w(), "btnMockStart")->isEnabled());

    s.key(Qt::Key_1, '1');  // ア
    s.key(Qt::Key_Return);  // on to the next
    QCOMPARE(s.page()->currentPosition(), 2);
    s.key(Qt::Key_2, 'i');  // イ
    QTest::mouseClick(s.page()->stripButton(7), Qt::LeftButton);
    QCOMPARE(s.page()->currentPosition(), 7);
    QCOMPARE(control<QComboBox>(s.w(), "cbxMockAns")->currentIndex(), -1);
    s.key(Qt::Key_Left);
    QCOMPARE(s.page()->currentPosition(), 6);
    QCOMPARE(s.page()->attempt()->question(1).chosen, QStringLiteral("ア"));
    QCOMPARE(s.page()->attempt()->question(2).chosen, QStringLiteral("イ"));
    QCOMPARE(s.page()->stripButton(2)->toolTip(), QStringLiteral("解答済み"));
    QCOMPARE(s.page()->stripButton(3)->toolTip(), QStringLiteral("未解答"));
    s.wait(90);
    QCOMPARE(s.time(), QStringLiteral("38:30"));
    QCOMPARE(s.historyRows(), 0); // nothing judged, nothing recorded while the paper runs

    control<QCheckBox>(s.w(), "chkMockFlag")->click(); // place 6 to be looked at again
    s.answer = false;
    click(s.w(), "btnMockFinish");
    QCOMPARE(s.asked.size(), 1);
    QVERIFY2(s.asked[0].contains(QStringLiteral("未解答の問題が23問、「あとで見直す」の問題が1問あります")),
             qPrintable(s.asked[0]));
    QVERIFY(s.page()->attempt());
    s.answer = true;
    click(s.w(), "btnMockFinish");
    QVERIFY(!s.page()->attempt());
    // Category 3 first (its answer is イ), so the first two places are both on category 3: one right.
    QCOMPARE(text(s.w(), "lblMockScore"), QStringLiteral("1/25問（4%） 不合格"));
    QCOMPARE(s.historyRows(), 2);
    QCOMPARE(control<QTableWidget>(s.w(), "dbgMockResults")->rowCount(), 1);
    QCOMPARE(control<QTableWidget>(s.w(), "dbgMockResults")->item(0, 2)->text(), QStringLiteral("1/25（4%）"));
    // The score chart sets what the attempt got beside what the forecast expected at its start.
    const QList<mock::AttemptScore> scored = mock::scoredAttempts(*s.window->session().database());
    QVERIFY(scored.value(0).expectedScore);
    QMap<QString, QList<QPointF>> lines;
    for (QAbstractSeries *series : control<QChartView>(s.w(), "chtMockScores")->chart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(series))
            lines.insert(line->name(), line->points());
    QCOMPARE(lines.value(QStringLiteral("得点")), QList<QPointF>{QPointF(1, 4)});
    QCOMPARE(lines.value(QStringLiteral("開始時の予想得点")), QList<QPointF>{QPointF(1, *scored[0].expectedScore)});
    QCOMPARE(control<QTableWidget>(s.w(), "tblMockReview")->rowCount(), kPaperQuestions);
    QVERIFY(text(s.w(), "dbmMockExplain").contains(QStringLiteral("の解説")));
    QVERIFY(control(s.w(), "btnMockStart")->isEnabled());
    QVERIFY(s.log.criticals().isEmpty());
}

// Closing the window in the middle keeps the choices and the seconds left; the time the program was
// closed does not count.
void TestMock::resumesAfterTheWindowCloses()
{
    TempDb t;
    paperBank(t);
    qint64 stood = 0;
    {
        MockWindow s(t, kStart);
        click(s.w(), "btnMockStart");
        s.key(Qt::Key_1, '1');
        s.wait(5);
        QTest::mouseClick(s.page()->stripButton(4), Qt::LeftButton);
        stood = s.page()->attempt()->question(4).id;
        s.key(Qt::Key_3, '3');
        s.wait(70);
        QCOMPARE(s.time(), QStringLiteral("38:45"));
        s.window->close();
    }
    MockWindow s(t, kStart.addSecs(5 * 3600));
    QVERIFY(s.page()->attempt());
    QCOMPARE(s.time(), QStringLiteral("38:45"));
    // The menu says a paper is open, with its time left.
    s.window->PageControl1()->setCurrentIndex(0);
    QCOMPARE(text(s.w(), "lblOpenPaper"), QStringLiteral("模擬試験の途中です（残り 38:45、解答済み 2／25問）。【模擬試験】で続きから再開できます。"));
    QVERIFY(control(s.w(), "lblOpenPaper")->isVisibleTo(s.w()));
    s.window->PageControl1()->setCurrentWidget(s.page());
    // Back where the learner stood: the place of the last choice.
    QCOMPARE(s.page()->currentPosition(), 4);
    QCOMPARE(text(s.w(), "edtMockID"), QString::number(stood));
    QCOMPARE(control<QComboBox>(s.w(), "cbxMockAns")->currentText(), QStringLiteral("ウ"));
    // Another page in front: the countdown stands still there too.
    s.window->PageControl1()->setCurrentIndex(0);
    s.wait(600);
    s.window->PageControl1()->setCurrentWidget(s.page());
    s.wait(15);
    QCOMPARE(s.time(), QStringLiteral("38:30"));
}

// Orange in the last five minutes; at 00:00 the paper is scored without a question.
void TestMock::timeRunsOutInTheWindow()
{
    TempDb t;
    paperBank(t);
    MockWindow s(t, kStart);
    click(s.w(), "btnMockStart");
    s.key(Qt::Key_2, '2');
    QLabel *time = control<QLabel>(s.w(), "lblMockTime");
    s.wait(35 * 60 - 1);
    QCOMPARE(s.time(), QStringLiteral("05:01"));
    QVERIFY(time->palette().color(QPalette::WindowText) != kMockLastMinutesColour);
    s.wait(2);
    QCOMPARE(s.time(), QStringLiteral("04:59"));
    QCOMPARE(time->palette().color(QPalette::WindowText), kMockLastMinutesColour);
    s.wait(5 * 60);
    QVERIFY(!s.page()->attempt());
    QVERIFY(s.asked.isEmpty());
    QVERIFY(s.log.texts.contains(QStringLiteral("時間になりました。採点しました。")));
    QCOMPARE(text(s.w(), "lblMockScore"), QStringLiteral("1/25問（4%） 不合格"));
    QVERIFY(text(s.w(), "lblMockUsed").contains(QStringLiteral("40分00秒")));
    QCOMPARE(s.historyRows(), 1);
}

// The wrong and unanswered questions of the paper become the study page's set, through the one
// selection path.
void TestMock::wrongOnesGoToTheStudyPage()
{
    TempDb t;
    paperBank(t);
    MockWindow s(t, kStart);
    SessionChanges changes(s.window->session());
    click(s.w(), "btnMockStart");
    for (int p = 1; p <= 10; ++p) {
        s.key(Qt::Key_2, '2'); // イ: right on category 3
        s.key(Qt::Key_Return);
    }
    for (int p = 11; p <= 25; ++p) {
        s.key(Qt::Key_1, p <= 22 ? '1' : '4'); // ア right on category 14, three wrong
        s.key(Qt::Key_Return);
    }
    click(s.w(), "btnMockFinish");
    QVERIFY(s.asked.isEmpty());
    QCOMPARE(text(s.w(), "lblMockScore"), QStringLiteral("22/25問（88%） 合格"));
    QCOMPARE(s.historyRows(), 25);
    QCOMPARE(changes.count(SessionChange::Kind::PaperScored), 1);
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 0);
    click(s.w(), "btnMockSelectWrong");
    QCOMPARE(s.window->session().qryQuestSelect().recordCount(), 3);
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<StudyPage>());
    QCOMPARE(changes.count(SessionChange::Kind::SelectionApplied), 1);
}

// At the window's width every tab shows whole, without scroll arrows.
void TestMock::everyTabFitsTheWindow()
{
    TempDb t;
    MockWindow s(t, kStart);
    // With the review page's tab too, wherever it stands.
    if (s.window->PageControl1()->count() < 14)
        s.window->PageControl1()->insertTab(2, new QWidget, QStringLiteral("復習"));
    s.window->resize(1270, 720); // the pages' laid-out width
    QTabBar *bar = s.window->PageControl1()->tabBar();
    QCOMPARE(bar->count(), 14);
    QCOMPARE(bar->count(), s.window->PageControl1()->count());
    int right = 0;
    for (int i = 0; i < bar->count(); ++i)
        right = std::max(right, bar->tabRect(i).right());
    QVERIFY2(right < s.window->PageControl1()->width(), qPrintable(QStringLiteral("tabs end at %1").arg(right)));
    for (QToolButton *arrow : bar->findChildren<QToolButton *>())
        QVERIFY(!arrow->isVisible());
}


// One exam's questions in their number order, whatever order the bank stored them in; those set aside are
// left out, and the list offers every past paper with what it holds.
void TestMock::pastPaperInNumberOrder()
{
    TempDb t;
    pastPapersBank(t);
    const QList<PaperQuestion> paper = examPaper(t.db(), QStringLiteral("2023年プロマネ2"));
    QCOMPARE(paperIds(paper), examIds());
    QCOMPARE(paper.first().category, kPM);
    QCOMPARE(paper.at(1).category, 3);

    editor::setUnused(t.db(), 107, true); // question 1
    editor::setUnused(t.db(), 114, true); // question 2
    QCOMPARE(paperIds(examPaper(t.db(), QStringLiteral("2023年プロマネ2"))), examIds({107, 114}));
    QStringList labels;
    for (const ExamEntry &e : pastPapers(t.db()))
        labels << e.label();
    QCOMPARE(labels, (QStringList{QStringLiteral("2023年プロマネ2（23問）"), QStringLiteral("2022年プロマネ2（3問）"),
                                  QStringLiteral("2008年プロマネ（1問）")}));
}

// A paper is started only from a past exam with a question in use; nothing runs after a refusal.
void TestMock::pastPaperRefused_data()
{
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("reason");
    QTest::newRow("own set") << QStringLiteral("自作問題") << QStringLiteral("過去の午前Ⅱの試験ではありません");
    QTest::newRow("first part") << QStringLiteral("2023年プロマネ1") << QStringLiteral("過去の午前Ⅱの試験ではありません");
    QTest::newRow("not in the bank") << QStringLiteral("2019年プロマネ2") << QStringLiteral("出せる問題がありません");
    QTest::newRow("all set aside") << QStringLiteral("2022年プロマネ2") << QStringLiteral("出せる問題がありません");
}

void TestMock::pastPaperRefused()
{
    QFETCH(QString, exam);
    QFETCH(QString, reason);
    TempDb t;
    pastPapersBank(t);
    for (int id = 201; id <= 203; ++id)
        editor::setUnused(t.db(), id, true);
    WindowSession s(t, kStart);
    StudySession &session = s.window->session();
    try {
        session.startPastPaper(exam);
        QFAIL("started");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
    QVERIFY(!session.mockPaper());
    QCOMPARE(scalar(*session.database(), "SELECT count(*) FROM mock_attempt"), 0);
}

// Attempts kept before papers of one exam were offered were all drawn.
void TestMock::olderAttemptsWereDrawn()
{
    auto db = Database::openInMemory();
    schema::createAt(*db, schema::kPastPaperVersion - 1);
    db->exec(Statement("INSERT INTO mock_attempt(started,finished,time_limit,time_left,questions,score) "
                       "VALUES ('2024-04-01 10:00:00','2024-04-01 10:35:00',2400,300,25,16)"));
    schema::upgrade(*db);
    const QList<AttemptScore> all = scoredAttempts(*db);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].exam, QString());
    QCOMPARE(all[0].paperName(), QStringLiteral("出題傾向"));
    QCOMPARE(all[0].right, 16);
}

// Picked from the list, sat, taken up again after the window closed and scored exactly like a drawn
// paper; the attempts list names the exam.
void TestMock::sitAPastPaperInTheWindow()
{
    TempDb t;
    pastPapersBank(t);
    editor::setUnused(t.db(), 107, true); // question 1
    const QString exam = QStringLiteral("2023年プロマネ2");
    {
        MockWindow s(t, kStart);
        auto *papers = control<QComboBox>(s.w(), "cbxMockPaper");
        QCOMPARE(papers->count(), 4); // the drawn paper, then the three 午前Ⅱ papers
        QCOMPARE(papers->currentIndex(), 0);
        QCOMPARE(papers->itemText(1), QStringLiteral("2023年プロマネ2（24問）"));
        papers->setCurrentIndex(1);
        click(s.w(), "btnMockStart");
        QVERIFY(s.page()->attempt());
        QCOMPARE(s.page()->attempt()->exam(), exam);
        QList<qint64> ids;
        for (const AttemptQuestion &q : s.page()->attempt()->questions())
            ids << q.id;
        QCOMPARE(ids, examIds({107}));
        QCOMPARE(s.time(), QStringLiteral("40:00"));
        QVERIFY(!papers->isVisibleTo(s.w()));
        QVERIFY(text(s.w(), "lblMockProgress").startsWith(exam));
        QCOMPARE(text(s.w(), "lblMockNumber"), QStringLiteral("問1（本番の問2）")); // question 1 is set aside
        // Places 1-3 are questions 2-4: イ, ア, イ.
        s.key(Qt::Key_2, '2');
        s.key(Qt::Key_Return);
        s.key(Qt::Key_2, '2');
        s.wait(100);
        s.window->close();
    }
    MockWindow s(t, kStart.addSecs(3600));
    QVERIFY(s.page()->attempt());
    QCOMPARE(s.page()->attempt()->exam(), exam);
    QCOMPARE(s.page()->currentPosition(), 2);
    QCOMPARE(s.page()->attempt()->question(2).number, 3);
    QCOMPARE(s.time(), QStringLiteral("38:20"));
    s.window->PageControl1()->setCurrentIndex(0);
    QVERIFY2(text(s.w(), "lblOpenPaper").startsWith(QStringLiteral("模擬試験（2023年プロマネ2）の途中です")),
             qPrintable(text(s.w(), "lblOpenPaper")));
    s.window->PageControl1()->setCurrentWidget(s.page());
    s.key(Qt::Key_Return);
    s.key(Qt::Key_2, '2');
    click(s.w(), "btnMockFinish");
    QCOMPARE(s.asked.size(), 1);
    QVERIFY(!s.page()->attempt());
    QCOMPARE(text(s.w(), "lblMockScore"), QStringLiteral("2/24問（8%） 不合格"));
    QVERIFY(text(s.w(), "lblMockUsed").startsWith(exam));
    QCOMPARE(s.historyRows(), 3);
    auto *attempts = control<QTableWidget>(s.w(), "dbgMockResults");
    QCOMPARE(attempts->rowCount(), 1);
    QCOMPARE(attempts->item(0, 1)->text(), exam);
    QCOMPARE(attempts->item(0, 2)->text(), QStringLiteral("2/24（8%）"));
    const QList<AttemptScore> scored = scoredAttempts(*s.window->session().database());
    QCOMPARE(scored.value(0).exam, exam);
    QVERIFY(scored.value(0).expectedScore);
    QCOMPARE(control<QTableWidget>(s.w(), "tblMockReview")->rowCount(), 24);
    // The next paper is offered the same way.
    QVERIFY(control(s.w(), "btnMockStart")->isEnabled());
    QVERIFY(control(s.w(), "cbxMockPaper")->isVisibleTo(s.w()));
    QVERIFY(s.log.criticals().isEmpty());
}

QTEST_MAIN(TestMock)
#include "test_mock.moc"
