// The study session without the window: start-up step by step, answers moving every figure kept for the
// run, and pages built on a session following its changes by themselves.
#include "fixtures.h"

#include "core/stats/ratestatements.h"
#include "core/session/studysession.h"
#include "core/runlog/runlog.h"
#include "core/stats/forecast.h"
#include "core/stats/lastanswercounts.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "core/answer/marks.h"
#include "ui/app/tform1.h"
#include "ui/menu/menupage.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/forecastpage.h"
#include "ui/stats/historypage.h"

#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int kPM = 14;    // プロジェクトマネジメント
constexpr int kBasics = 1; // 基礎理論

void smallBank(TempDb &t)
{
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, kPM);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, kPM);
    t.addQuestion(3, QStringLiteral("2022年プロマネ2"), 1, kBasics);
    t.answer(1, 0, QDate(2024, 4, 1));
}

// Answers the question on the given row of the session's selection as the study page does.
study::RecordedAnswer answerRow(StudySession &session, FixedClock &clock, int row, bool right)
{
    session.qryQuestSelect().moveTo(row);
    study::Answer answer = study::Answer::forCurrentRow(session.qryQuestSelect());
    answer.chosen = right ? QStringLiteral("ア") : QStringLiteral("イ");
    answer.judgement.right = right;
    answer.seconds = 12;
    answer.at = clock.now();
    clock.advance(30'000);
    return session.recordAnswer(answer);
}

// Every row of a statement, one text per row, sorted: what two databases must hold alike.
QStringList dump(Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(Statement(sql));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("null") : q.value(c).toString());
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

// What an answer leaves in a database: the history, the questions' learner fields and every summary kept.
QStringList footprint(Database &db)
{
    QStringList all;
    for (const char *sql : {"SELECT * FROM \"qbpm:qbrecord\"", "SELECT ID,HANTEI,CKMARK,study_date FROM qbpm",
                            "SELECT * FROM stat_question", "SELECT * FROM stat_category", "SELECT * FROM stat_exam",
                            "SELECT * FROM stat_day", "SELECT * FROM question_counts"})
        all << QString::fromLatin1(sql) << dump(db, QString::fromLatin1(sql));
    return all;
}

QStringList rows(const Dataset &dataset)
{
    QStringList out;
    dataset.walk([&](int row) {
        QStringList cells;
        for (int c = 0; c < dataset.columnCount(); ++c)
            cells << dataset.value(row, c).toString();
        out << cells.join(u'|');
    });
    return out;
}

QStringList rows(Database &db, const Statement &statement)
{
    QueryDataset fresh(QStringLiteral("fresh"));
    fresh.setDatabase(&db);
    fresh.refresh(statement);
    return rows(fresh);
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void pagesFollowTheSession();
    void startUpStepsFailOnTheirOwn_data();
    void startUpStepsFailOnTheirOwn();
    void failedAnswerChangesNothing();
    void undoLeavesNoTrace();
    void undoShowsTheQuestionAgain();
};

void TestSession::pagesFollowTheSession()
{
    // Pages on a session alone, no window: each shows what the session announces. The panel's counts
    // and the forecast are one copy: counted afresh by the panel's button and then moved by answers, they
    // stay equal to a fresh read of the database.
    TempDb t;
    smallBank(t);
    FixedClock clock(tokyo(2024, 5, 1, 9));
    MessageLog log;
    StudySession session(t.path(), clock);
    MenuPage menu(session);
    ForecastPage forecast(session);
    CsvSaveDialog dialog(clock);
    HistoryPage history(session, dialog);
    SessionChanges changes(session);

    const StudySession::StartUpReport report = session.startUp();
    QVERIFY(report.faults.isEmpty());
    QCOMPARE(changes.count(SessionChange::Kind::Opened), 1);
    QCOMPARE(text(&menu, "edtAllRC"), QStringLiteral("3"));
    QCOMPARE(text(&history, "edtAnsRC"), QStringLiteral("1"));

    answerRow(session, clock, 2, false);
    session.reloadCounts();
    answerRow(session, clock, 1, true);
    answerRow(session, clock, 2, true);

    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 3);
    QCOMPARE(text(&history, "edtAnsRC"), QStringLiteral("4"));
    QCOMPARE(*session.counts(), stats::reference::lastAnswerCounts(t.db()));
    const stats::Forecast fresh = stats::forecastOf(t.db());
    QCOMPARE(forecast.forecast().chance, fresh.chance);
    QCOMPARE(forecast.forecast().total, fresh.total);
    QCOMPARE(session.forecast()->passChance, fresh.passChance);
    QCOMPARE(log.texts, QStringList());
}

void TestSession::startUpStepsFailOnTheirOwn_data()
{
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<bool>("countsRead");
    QTest::addColumn<bool>("runStarted");
    QTest::newRow("rate summaries gone") << QStringLiteral("DROP TABLE stat_exam") << true << true;
    QTest::newRow("run log refuses") << QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON \"qbpm:gcount\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     << true << false;
    QTest::newRow("settings gone") << QStringLiteral("DROP TABLE settings") << true << true;
}

void TestSession::startUpStepsFailOnTheirOwn()
{
    // One step that fails does not leave the others' figures unread.
    QFETCH(QString, breaking);
    QFETCH(bool, countsRead);
    QFETCH(bool, runStarted);
    TempDb t;
    smallBank(t);
    t.db().exec(Statement(breaking));
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    const StudySession::StartUpReport report = session.startUp();
    QCOMPARE(report.faults.size(), 1);
    QCOMPARE(session.qryQuestSelect().recordCount(), 3);
    QCOMPARE(session.tblAnsRecord().recordCount(), 1);
    QCOMPARE(session.counts() != nullptr, countsRead);
    QCOMPARE(session.forecast().has_value(), countsRead);
    QCOMPARE(session.runLog().started(), runStarted);
}

void TestSession::failedAnswerChangesNothing()
{
    // An answer the engine refuses goes out to no view, and the run's figures stay as they were.
    TempDb t;
    smallBank(t);
    t.db().exec(Statement("CREATE TRIGGER refuse BEFORE INSERT ON \"qbpm:qbrecord\" "
                          "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    QVERIFY(session.startUp().faults.isEmpty());
    SessionChanges changes(session);
    const stats::LastAnswerCounts before = *session.counts();
    QVERIFY_THROWS_EXCEPTION(DbError, answerRow(session, clock, 1, true));
    QCOMPARE(changes.all.size(), 0);
    QCOMPARE(*session.counts(), before);
    QCOMPARE(session.tblAnsRecord().recordCount(), 1);
}

void TestSession::undoLeavesNoTrace()
{
    // Random answers and undos around midnight: after each undo the database and every figure of the run
    // equal those of a database that only ever saw the answers still standing.
    TempDb t;
    smallBank(t);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 23, 50));
    StudySession session(t.path(), clock);
    QVERIFY(session.startUp().faults.isEmpty());
    QRandomGenerator random(20241214);
    QList<study::Answer> standing;
    int undos = 0;
    for (int step = 0; step < 60; ++step) {
        if (session.canUndo() && random.bounded(3) == 0) {
            const study::RecordedAnswer undone = session.undoLastAnswer();
            QCOMPARE(undone.answer.at, standing.takeLast().at);
            ++undos;

            TempDb never;
            smallBank(never);
            TableDataset history(schema::kAnswerTable);
            history.setDatabase(&never.db());
            history.open();
            for (const study::Answer &a : standing)
                study::recordAnswer(never.db(), history, a);
            Database &db = *session.database();
            QCOMPARE(footprint(db), footprint(never.db()));
            QCOMPARE(*session.counts(), stats::reference::lastAnswerCounts(never.db()));
            QCOMPARE(session.forecast()->chance, stats::forecastOf(never.db()).chance);
            QCOMPARE(session.tblAnsRecord().recordCount(), int(standing.size()) + 1); // and the one from before
            QCOMPARE(rows(session.qryMcatCRate()), rows(never.db(), stats::reference::categoryRates()));
            QCOMPARE(rows(session.qryExamCRate()), rows(never.db(), stats::reference::examRates()));
            QCOMPARE(rows(session.qryAnsDateCRate()), rows(never.db(), stats::reference::dayRates()));
            QCOMPARE(rows(session.qryQuestCRate()),
                     rows(never.db(), session.qryQuestCRate().statement()));
            continue;
        }
        const study::RecordedAnswer r = answerRow(session, clock, random.bounded(3), random.bounded(2));
        standing << r.answer;
    }
    QVERIFY(undos >= 10);
    // Back to the first answer of the run, and no further: the one answer from before stays.
    while (session.canUndo())
        session.undoLastAnswer();
    QCOMPARE(session.tblAnsRecord().recordCount(), 1);
    QCOMPARE(dump(*session.database(), QStringLiteral("SELECT ID,HANTEI,study_date FROM qbpm")),
             QStringList({QStringLiteral("1|○|2024-04-01"), QStringLiteral("2|null|null"), QStringLiteral("3|null|null")}));
    QVERIFY_THROWS_EXCEPTION(DbError, session.undoLastAnswer());
}

void TestSession::undoShowsTheQuestionAgain()
{
    // In the window: Ctrl+Z on the study page takes the answer back and the question is answerable again,
    // timed from now; the button is there only while there is something to take back.
    TempDb t;
    smallBank(t);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    control<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    QVERIFY(!control(w, "btnUndoAnswer")->isEnabled());
    control<QComboBox>(w, "cbxAns")->setCurrentIndex(1);
    click(w, "Button1");
    click(w, "Button2");
    control<QComboBox>(w, "cbxAns")->setCurrentIndex(0);
    click(w, "Button1");
    QVERIFY(control(w, "btnUndoAnswer")->isEnabled());
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("3"));

    click(w, "btnUndoAnswer");
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("2"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "cbxAns")->isEnabled());
    QVERIFY(control(w, "btnUndoAnswer")->isEnabled());

    // The first question's answer, from the keyboard; then nothing of this run is left.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    control(w, "cbxAns")->setFocus();
    QTest::keyClick(control(w, "cbxAns"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("1"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("1"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("1"));
    QVERIFY(!control(w, "btnUndoAnswer")->isEnabled());
    QCOMPARE(s.log.texts, QStringList());
}

QTEST_MAIN(TestSession)
#include "test_session.moc"
