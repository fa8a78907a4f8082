// The study session without the window: start-up step by step, answers moving every figure kept for the
// run, and pages built on a session following its changes by themselves.
#include "fixtures.h"
#include "core/review/examday.h"

#include "reference.h"
#include "core/stats/ratestatements.h"
#include "core/session/studysession.h"
#include "core/runlog/runlog.h"
#include "core/stats/forecast.h"
#include "core/stats/lastanswercounts.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "core/answer/marks.h"
#include "core/merge/merge.h"
#include "core/review/dueplan.h"
#include "core/review/reviewstate.h"
#include "core/selection/statements.h"
#include "core/stats/studycalendar.h"
#include "ui/app/tform1.h"
#include "ui/widgets/statusline.h"
#include "ui/menu/menupage.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/forecastpage.h"
#include "ui/stats/historypage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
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
    void keptModelMatchesAFreshRead();
    void startUpStepsFailOnTheirOwn_data();
    void startUpStepsFailOnTheirOwn();
    void failedAnswerChangesNothing();
    void undoLeavesNoTrace();
    void undoShowsTheQuestionAgain();
    void counterFollowsTheCursor_data();
    void counterFollowsTheCursor();
    void eachWriteSendsItsOneChange_data();
    void eachWriteSendsItsOneChange();
    void undoAfterRetentionChangeIsExact();
    void followersAgreeWithAFreshRead();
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
    // The page shows the one model on the day, as a fresh read gives it; the session's own is the rate.
    const stats::Forecast fresh = stats::forecastOf(t.db());
    QCOMPARE(forecast.forecast().chance,
             review::ExamDayData::load(t.db()).forecastOn(fresh, clock.today()).chance);
    QCOMPARE(forecast.forecast().total, fresh.total);
    QCOMPARE(session.forecast()->passChance, fresh.passChance);
    QCOMPARE(log.texts, QStringList());
}

// The one model's figures kept through answers and undos (each question's memory, the first answers'
// rates) against a fresh read of the database, on random answers over several days.
void TestSession::keptModelMatchesAFreshRead()
{
    TempDb t;
    t.db().transaction([&] {
        for (int id = 1; id <= 12; ++id)
            t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 3 == 0 ? kBasics : id % 3 == 1 ? kPM : 2);
        t.answer(1, 0, QDate(2024, 4, 1));
        t.answer(2, 1, QDate(2024, 4, 3));
        review::rebuild(t.db());
    });
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    QVERIFY(session.startUp().faults.isEmpty());
    QRandomGenerator random(33);
    for (int step = 0; step < 80; ++step) {
        if (random.bounded(6) == 0 && session.canUndo())
            session.undoLastAnswer();
        else
            answerRow(session, clock, random.bounded(session.qryQuestSelect().recordCount()), random.bounded(3) != 0);
        if (random.bounded(8) == 0)
            clock.advance(qint64(random.bounded(1, 5)) * 86'400'000);
        if (step % 10 != 9)
            continue;
        for (const QDate &day : {clock.today(), clock.today().addDays(40)}) {
            const stats::Forecast kept = *session.modelForecast(day);
            const stats::Forecast fresh = review::ExamDayData::load(t.db()).forecastOn(stats::forecastOf(t.db()), day);
            for (int c = 1; c <= stats::kCategories; ++c)
                QVERIFY2(qAbs(kept.category(c).chance - fresh.category(c).chance) < 1e-12,
                         qPrintable(QStringLiteral("step %1 category %2").arg(step).arg(c)));
            QVERIFY(qAbs(kept.expectedScore - fresh.expectedScore) < 1e-9);
        }
    }
}

void TestSession::startUpStepsFailOnTheirOwn_data()
{
    QTest::addColumn<QString>("breaking");
    QTest::addColumn<bool>("countsRead");
    QTest::addColumn<bool>("runStarted");
    QTest::addColumn<int>("faults");
    QTest::newRow("rate summaries gone") << QStringLiteral("DROP TABLE stat_exam") << true << true << 1;
    QTest::newRow("run log refuses") << QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON \"qbpm:gcount\" BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     << true << false << 1;
    // The settings, and the two figures that need the memory weights kept there: the exam-day memory and
    // today's review plan.
    QTest::newRow("settings gone") << QStringLiteral("DROP TABLE settings") << true << true << 3;
}

void TestSession::startUpStepsFailOnTheirOwn()
{
    // One step that fails does not leave the others' figures unread.
    QFETCH(QString, breaking);
    QFETCH(bool, countsRead);
    QFETCH(bool, runStarted);
    QFETCH(int, faults);
    TempDb t;
    smallBank(t);
    t.db().exec(Statement(breaking));
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    const StudySession::StartUpReport report = session.startUp();
    QCOMPARE(report.faults.size(), faults);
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
    // Said in the status line, by the question's number in its exam.
    QVERIFY(s.window->statusLine()->isVisible());
    QCOMPARE(s.window->statusLine()->text(), QStringLiteral("問%1 の解答を取り消しました").arg(text(w, "dbeNumber")));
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

namespace {

// A study answer to a question, as the study page gives one.
study::Answer answerTo(qint64 id, bool right, const QDateTime &at)
{
    study::Answer a;
    a.id = id;
    a.examName = QStringLiteral("2023年プロマネ1");
    a.number = int(id);
    a.category = QStringLiteral("プロジェクトマネジメント");
    a.categoryNumber = kPM;
    a.chosen = right ? QStringLiteral("ア") : QStringLiteral("イ");
    a.judgement.right = right;
    a.seconds = 20;
    a.at = at;
    return a;
}

} // namespace

void TestSession::counterFollowsTheCursor_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("mock paper scored") << QStringLiteral("paper");
    QTest::newRow("list row picked") << QStringLiteral("list");
    QTest::newRow("undo of an answer outside the set") << QStringLiteral("undo");
    QTest::newRow("another computer's history merged") << QStringLiteral("merge");
}

void TestSession::counterFollowsTheCursor()
{
    // Whatever moved the selection's cursor, the study page's counter is its row + 1 and the question
    // shown is the one on that row.
    QFETCH(QString, situation);
    TempDb other;
    smallBank(other);
    other.answer(2, 1, QDate(2024, 4, 20));
    other.close();
    TempDb t;
    smallBank(t);
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    StudySession &session = s.window->session();
    QueryDataset &selection = session.qryQuestSelect();
    s.window->PageControl1()->setCurrentIndex(1);
    control<QComboBox>(w, "cbxAns")->setCurrentIndex(0);
    click(w, "Button1"); // the first question answered: something to take back
    click(w, "Button2");
    click(w, "Button2");
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("3"));
    SessionChanges changes(session);

    if (situation == QStringLiteral("paper")) {
        session.recordAnswers({answerTo(3, true, s.clock.now())});
        QCOMPARE(selection.position(), 2); // the set stays where the learner was
    } else if (situation == QStringLiteral("list")) {
        s.window->PageControl1()->setCurrentIndex(2);
        auto *grid = control<QTableView>(w, "dbgQuestSelect");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        s.window->PageControl1()->setCurrentIndex(1);
        QCOMPARE(selection.position(), 1);
    } else if (situation == QStringLiteral("undo")) {
        session.applySelection(selection::byIds({2, 3}));
        changes.all.clear();
        click(w, "btnUndoAnswer");
        QCOMPARE(selection.field(selection::list::kId).toLongLong(), 1);
        QCOMPARE(selection.recordCount(), 1);
        QCOMPARE(changes.count(SessionChange::Kind::SelectionApplied), 0); // the undo is one change
    } else {
        session.mergeFrom(other.path());
        QCOMPARE(selection.recordCount(), 3);
    }
    QCOMPARE(text(w, "edtSnow"), QString::number(selection.position() + 1));
    QCOMPARE(text(w, "edtSall"), QString::number(selection.recordCount()));
    QCOMPARE(text(w, "dbeID"), selection.field(selection::list::kId).toString());
    QCOMPARE(s.log.texts, QStringList());
}

void TestSession::eachWriteSendsItsOneChange_data()
{
    using K = SessionChange::Kind;
    QTest::addColumn<QString>("write");
    QTest::addColumn<SessionChange::Kind>("kind");
    QTest::newRow("answer") << QStringLiteral("answer") << K::AnswerRecorded;
    QTest::newRow("undo in the set") << QStringLiteral("undo") << K::AnswerUndone;
    QTest::newRow("undo outside the set") << QStringLiteral("undo elsewhere") << K::AnswerUndone;
    QTest::newRow("check mark") << QStringLiteral("check") << K::QuestionMarked;
    QTest::newRow("target retention") << QStringLiteral("retention") << K::RetentionChanged;
    QTest::newRow("scored paper") << QStringLiteral("paper") << K::PaperScored;
    QTest::newRow("selection") << QStringLiteral("selection") << K::SelectionApplied;
    QTest::newRow("retry the wrong ones") << QStringLiteral("retry") << K::SelectionApplied;
    QTest::newRow("exam date") << QStringLiteral("exam date") << K::ExamDateChanged;
    QTest::newRow("merge") << QStringLiteral("merge") << K::HistoryMerged;
    QTest::newRow("a new day") << QStringLiteral("new day") << K::DayChanged;
    QTest::newRow("memo") << QStringLiteral("memo") << K::MemoEdited;
    QTest::newRow("question set aside") << QStringLiteral("unused") << K::QuestionsEdited;
    QTest::newRow("sync folder") << QStringLiteral("sync folder") << K::SettingChanged;
    QTest::newRow("display scale") << QStringLiteral("scale") << K::SettingChanged;
}

void TestSession::eachWriteSendsItsOneChange()
{
    QFETCH(QString, write);
    QFETCH(SessionChange::Kind, kind);
    TempDb other;
    smallBank(other);
    other.answer(3, 0, QDate(2024, 4, 25));
    other.close();
    TempDb t;
    smallBank(t);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    session.startUp();
    answerRow(session, clock, 0, false);

    SessionChanges changes(session);
    if (write == QStringLiteral("answer")) {
        answerRow(session, clock, 1, true);
    } else if (write == QStringLiteral("undo")) {
        session.qryQuestSelect().moveTo(2);
        session.undoLastAnswer();
        QCOMPARE(changes.all.value(0).row, 0); // back on the undone question's row
        QCOMPARE(session.qryQuestSelect().position(), 0);
    } else if (write == QStringLiteral("undo elsewhere")) {
        session.applySelection(selection::byIds({3}));
        changes.all.clear();
        session.undoLastAnswer();
        QVERIFY(changes.all.value(0).oneQuestion);
        QCOMPARE(changes.all.value(0).row, 0);
    } else if (write == QStringLiteral("check")) {
        session.setCheckMark(2, true);
        QCOMPARE(changes.all.value(0).question, 2);
        QVERIFY(changes.all.value(0).checked);
    } else if (write == QStringLiteral("retention")) {
        session.setTargetRetention(0.95);
    } else if (write == QStringLiteral("paper")) {
        session.recordAnswers({answerTo(3, true, clock.now())});
    } else if (write == QStringLiteral("selection")) {
        session.applySelection(selection::allQuestions());
    } else if (write == QStringLiteral("retry")) {
        session.retryWrong();
        QCOMPARE(session.qryQuestSelect().recordCount(), 1);
    } else if (write == QStringLiteral("exam date")) {
        session.setExamDate(QDate(2024, 10, 13));
    } else if (write == QStringLiteral("merge")) {
        session.mergeFrom(other.path());
    } else if (write == QStringLiteral("memo")) {
        session.storeMemo(2, QStringLiteral("クリティカルパスを先に書く"));
    } else if (write == QStringLiteral("unused")) {
        session.setQuestionUnused(3, true);
    } else if (write == QStringLiteral("sync folder")) {
        session.setSyncFolder(QFileInfo(t.path()).absolutePath());
        QCOMPARE(session.syncFolder(), QFileInfo(t.path()).absolutePath());
    } else if (write == QStringLiteral("scale")) {
        session.setDisplayScale(150);
    } else {
        clock.advance(24 * 3600 * 1000);
        session.startNewDay();
    }
    QList<SessionChange::Kind> kinds;
    for (const SessionChange &c : std::as_const(changes.all))
        kinds << c.kind;
    QCOMPARE(kinds, QList<SessionChange::Kind>{kind});
}

void TestSession::undoAfterRetentionChangeIsExact()
{
    // An answer given, the target retention changed, the answer taken back: the file is as one that
    // never saw the answer and had its retention changed the same way.
    TempDb undone;
    TempDb never;
    for (TempDb *t : {&undone, &never}) {
        smallBank(*t);
        t->close();
    }
    auto firstAnswer = [](StudySession &session, FixedClock &clock) {
        session.startUp();
        session.recordAnswer(answerTo(2, true, clock.now()));
    };
    FixedClock clockA(tokyo(2024, 5, 1, 9));
    StudySession a(undone.path(), clockA);
    firstAnswer(a, clockA);
    clockA.set(tokyo(2024, 5, 4, 9));
    a.recordAnswer(answerTo(2, true, clockA.now()));
    a.setTargetRetention(0.95);
    a.undoLastAnswer();

    FixedClock clockB(tokyo(2024, 5, 1, 9));
    StudySession b(never.path(), clockB);
    firstAnswer(b, clockB);
    b.setTargetRetention(0.95);

    const QString memory = QStringLiteral("SELECT * FROM review_state");
    QCOMPARE(dump(*a.database(), memory), dump(*b.database(), memory));
    QCOMPARE(footprint(*a.database()), footprint(*b.database()));
    // The review plan the session keeps agrees too.
    const QDate day = clockA.today();
    QCOMPARE(a.duePlan().ahead(), review::dueAhead(*a.database(), day, review::kAheadDays));
}

void TestSession::followersAgreeWithAFreshRead()
{
    // Random answers and undos over three days: every figure the session keeps equals a fresh read of
    // the same database.
    TempDb t;
    for (int id = 1; id <= 12; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 2 ? kPM : kBasics);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(t.path(), clock);
    session.startUp();
    QRandomGenerator random(7);
    for (int step = 0; step < 120; ++step) {
        if (step % 40 == 39) {
            clock.advance(24 * 3600 * 1000);
            session.startNewDay();
        }
        if (session.canUndo() && random.bounded(4) == 0)
            session.undoLastAnswer();
        else
            answerRow(session, clock, random.bounded(12), random.bounded(3) != 0);

        Database &db = *session.database();
        const QDate today = clock.today();
        review::DuePlan fresh;
        fresh.load(db, today);
        QList<qint64> shown, read;
        for (const review::DueRow &r : session.duePlan().due())
            shown << r.id;
        for (const review::DueRow &r : fresh.due())
            read << r.id;
        QCOMPARE(shown, read);
        QCOMPARE(session.duePlan().ahead(), fresh.ahead());
        stats::StudyCalendar calendar;
        calendar.load(db, today);
        QCOMPARE(session.calendar().streak(), calendar.streak());
        QCOMPARE(session.calendar().day(today), calendar.day(today));
        QVERIFY(*session.counts() == stats::LastAnswerCounts::load(db));
    }
}

QTEST_MAIN(TestSession)
#include "test_session.moc"
