// Bringing another computer's learning data in: two small files with overlapping histories, the rules for
// marks and check marks, merging again, the refusals (each leaving the learner's file byte for byte as it
// was), an older or logged file read as it is, a merge killed halfway, the kept statistics against a fresh
// count, and the command line.
#include "fixtures.h"
#include "ui/widgets/messages.h"

#include "reference.h"
#include "core/merge/merge.h"
#include "core/review/reviewstate.h"
#include "core/session/studysession.h"
#include "core/selection/statements.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/questioncounts.h"
#include "core/stats/ratestatements.h"
#include "core/storage/backup.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"
#include "ui/help/helppage.h"
#include "ui/app/tform1.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace mirevo;
using namespace mirevo::test;

// The data tables carry both enums as column values through QVariant (addColumn on one side,
// QFETCH on the other), so the meta-type system has to know them.
Q_DECLARE_METATYPE(mirevo::merge::StatisticsWay)
Q_DECLARE_METATYPE(mirevo::merge::Refusal)

namespace {

using mirevo::stats::reference::differencesFromFreshCount;

// Given to the merges in place of the clock. It lies after every answer of TwoFiles, and the name
// of the backup copy is worked out from it: 21:30:00 on this day becomes "2024-05-01-213000".
const QDateTime kNow = tokyo(2024, 5, 1, 21, 30, 0);
// A moment after every answer of the random histories (a merge refuses answers from the future).
const QDateTime kAfterAll = tokyo(2026, 1, 1, 9);

// Gives the columns of the first row only. No row at all gives an empty list, so a comparison
// against expected values then fails by its length.
QVariantList row(Database &db, const Statement &statement)
{
    QSqlQuery query = db.exec(statement);
    QVariantList values;
    if (query.next())
        for (int c = 0; c < query.record().count(); ++c)
            values << query.value(c);
    return values;
}

// A question's last-answer mark, day and check mark, "null" for a null.
QStringList marksOf(Database &db, qint64 id)
{
    QStringList out;
    // Null gets a word of its own so that a check mark that was never set ("null") stays apart
    // from one that was taken off (a single blank). The merge has to keep that difference.
    for (const QVariant &v : row(db, Statement("SELECT HANTEI,study_date,CKMARK FROM qbpm WHERE ID=:id").bind(":id", id)))
        out << (v.isNull() ? QStringLiteral("null") : v.toString());
    return out;
}

qint64 count(Database &db, const QString &table)
{
    // A table name cannot be bound as a parameter, so it goes into the SQL as it stands. The
    // caller passes it ready quoted if it holds a character such as the colon.
    return db.scalar(Statement(QStringLiteral("SELECT count(*) FROM %1").arg(table))).toLongLong();
}

// Everything the learner's file holds, as one digest: the learner's fields of the questions, the history,
// the run log and the kept statistics.
QByteArray contents(Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The first entry is a subselect in place of a table name. It limits the bank to the fields
    // that studying changes, and it works because the entries are only ever put after FROM.
    const QStringList tables{QStringLiteral("(SELECT ID,HANTEI,CKMARK,study_date FROM qbpm)"), schema::kAnswerTable,
                             schema::kRunTable, QStringLiteral("stat_question"), QStringLiteral("stat_category"),
                             QStringLiteral("stat_exam"), QStringLiteral("stat_day"), QStringLiteral("question_counts")};
    for (const QString &table : tables) {
        for (const QVariantList &values : rowsOf(db, Statement(QStringLiteral("SELECT * FROM %1 ORDER BY 1,2").arg(table)))) {
            // The separators keep neighbouring values apart: "1","23" is hashed as "1|23|" and
            // "12","3" as "12|3|". Without them both would give the same bytes. Null is written as
            // a word, so a null turned into an empty text changes the digest.
            for (const QVariant &v : values)
                hash.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
            hash.addData("\n");
        }
        hash.addData("--\n");
    }
    return hash.result();
}

// Each question's last-answer mark and day against its newest answer in the history (by date-time),
// for histories without two answers of one question at the same moment; the first difference.
QString marksAgainstNewestAnswers(Database &db)
{
    // In SQLite the plain columns beside a lone max() come from the row that holds the maximum, so
    // HANTEI and study_date are those of the newest answer. The left join keeps unanswered
    // questions, and IS NOT treats two nulls as equal, so a question without answers must have
    // neither mark nor day.
    const auto wrong = rowsOf(db, Statement(R"(SELECT q.ID FROM qbpm q LEFT JOIN
        (SELECT ID,max(DATE_TIME),HANTEI,study_date FROM "qbpm:qbrecord" GROUP BY ID) r ON r.ID=q.ID
        WHERE q.HANTEI IS NOT r.HANTEI OR q.study_date IS NOT r.study_date)"));
    return wrong.isEmpty() ? QString() : QStringLiteral("question %1").arg(wrong.first().first().toLongLong());
}

// The learner's file closed, with every byte in its folder.
QMap<QString, QByteArray> closedBytes(TempDb &t)
{
    // SQLite folds its log into the database file when the last connection closes, so the bytes
    // are compared only in that settled state. The file stays closed afterwards: call reopen()
    // before using db() again.
    t.close();
    return folderBytes(t.folder());
}

// Two computers' files with the same bank of six questions and overlapping histories:
//  1 the same answer on both (the laptop's file was a copy of this one)
//  2 answered later on OTHER, which marked it for review: OTHER's mark, day and check mark win
//  3 answered later here: this file's mark, day and (taken off) check mark stay
//  4 answered only on OTHER: its mark, day and (absent) check mark come in
//  5 answered on neither: this file's check mark stays whatever OTHER holds
//  6 answered on both at the same moment with other letters: both answers kept, this file's mark stays
// Run log: here runs A and B, on OTHER B and C.
struct TwoFiles
{
    // The merge's target, "here". It is left open by the constructor, unlike o, which needs a
    // reopen() before its db() can be used.
    TempDb t;
    TempDb o;

    TwoFiles()
    {
        for (TempDb *db : {&t, &o})
            for (int id = 1; id <= 6; ++id)
                db->addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 2 ? 14 : 15);
        // In this bank ア earns ○ and the other letters used below earn ×. Question 2 therefore
        // turns from × here to ○ with OTHER's later answer, and question 3 keeps its ○ although
        // OTHER holds a ×.
        Learner here(t.db());
        Learner there(o.db());
        // This file ends with four answers (questions 1, 2, 3 and 6) and OTHER with five (1, 2, 3,
        // 4 and 6). Only question 1's rows are equal, so four of OTHER's answers are new here and
        // three of this file's are new there. The counts expected in the tests rest on these
        // numbers.
        here.answer(1, QStringLiteral("ア"), tokyo(2024, 4, 1, 10));
        there.answer(1, QStringLiteral("ア"), tokyo(2024, 4, 1, 10));
        here.answer(2, QStringLiteral("イ"), tokyo(2024, 4, 2, 10));
        there.answer(2, QStringLiteral("ア"), tokyo(2024, 4, 5, 10));
        here.answer(3, QStringLiteral("ア"), tokyo(2024, 4, 6, 10));
        there.answer(3, QStringLiteral("ウ"), tokyo(2024, 4, 3, 10));
        there.answer(4, QStringLiteral("エ"), tokyo(2024, 4, 4, 9));
        here.answer(6, QStringLiteral("ア"), tokyo(2024, 4, 7, 10));
        there.answer(6, QStringLiteral("イ"), tokyo(2024, 4, 7, 10));
        // The check marks are set so that a wrong choice of side shows: on each of questions 2 to
        // 6 the two files hold different values. Question 4 has ◆ here and nothing on OTHER, so
        // the merge must be able to take a mark away as well as bring one in.
        o.setCheck(2, QStringLiteral("◆"));
        t.setCheck(3, QStringLiteral(" "));
        o.setCheck(3, QStringLiteral("◆"));
        t.setCheck(4, QStringLiteral("◆"));
        o.setCheck(5, QStringLiteral("◆"));
        o.setCheck(6, QStringLiteral("◆"));
        // The second run has the same start and end in both files and must stay one row. OTHER's
        // last run, from 9 to 10 o'clock, is the only new one and lasts 3600 seconds.
        t.addRun(tokyo(2024, 4, 1, 9), tokyo(2024, 4, 1, 11));
        t.addRun(tokyo(2024, 4, 2, 9), tokyo(2024, 4, 2, 11));
        o.addRun(tokyo(2024, 4, 2, 9), tokyo(2024, 4, 2, 11));
        o.addRun(tokyo(2024, 4, 5, 9), tokyo(2024, 4, 5, 10));
        o.close(); // as copied from the other computer: one closed file
    }
};

// A history of random answers on both files after a common past: both started from one file, then
// each computer went on on its own. Moments never repeat within a question.
void divergingHistories(TempDb &t, TempDb &o, quint32 seed, int common, int here, int there)
{
    // With few questions and many answers, questions are answered again and again on both sides,
    // so the newest answer has to be found among several from either file.
    constexpr int kQuestions = 30;
    for (int id = 1; id <= kQuestions; ++id) {
        // Ten of the thirty questions (those divisible by 3) belong to the second exam and twenty
        // to the first. The four keywords and the number 1 + id % 23 repeat as well (questions 7
        // and 30 both get 8), so the statistics have groups with more than one question.
        const QString exam = id % 3 ? QStringLiteral("2023年プロマネ1") : QStringLiteral("2022年プロマネ2");
        t.addQuestion(id, exam, id, 1 + id % 23, QStringLiteral("KW%1").arg(id % 4));
        o.addQuestion(id, exam, id, 1 + id % 23, QStringLiteral("KW%1").arg(id % 4));
    }
    // Made for the test: no waiting for the disk after each answer.
    t.db().exec(Statement("PRAGMA synchronous=OFF"));
    o.db().exec(Statement("PRAGMA synchronous=OFF"));
    // The same seed gives the same histories, so a data row that fails can be run again with the
    // same answers.
    QRandomGenerator random(seed);
    QDateTime at = tokyo(2024, 1, 1, 8);
    // Moves time on by at least one minute and by less than two days and a minute. The step is
    // never zero, so within one pass each answer is later than the one before, and the answers
    // spread over many study days.
    auto step = [&] { at = at.addSecs(60 + random.bounded(86400 * 2)); };
    {
        // The block ends both learners' lives before the run log is filled and the other file is
        // closed.
        Learner a(t.db());
        Learner b(o.db());
        for (int i = 0; i < common; ++i) {
            step();
            const int id = 1 + random.bounded(kQuestions);
            const QString letter = kLetters[random.bounded(4)];
            // Letter and moment are the same on both sides, so these answers become equal rows,
            // which the merge must recognise as one answer each. That is why the tests expect
            // common + here + there rows, not twice the common part.
            a.answer(id, letter, at);
            b.answer(id, letter, at);
        }
        // The last moment of the common past. Both computers start again from here, so their own
        // answers overlap in time instead of following one another.
        const QDateTime split = at;
        for (int i = 0; i < here; ++i) {
            step();
            a.answer(1 + random.bounded(kQuestions), kLetters[random.bounded(4)], at);
        }
        at = split.addSecs(30); // the other computer's answers fall between this one's
        for (int i = 0; i < there; ++i) {
            step();
            b.answer(1 + random.bounded(kQuestions), kLetters[random.bounded(4)], at);
        }
    }
    // Runs on days 1 to 4 here and on days 3 to 6 on the other, so two are shared and two are new.
    for (int i = 0; i < 4; ++i) {
        t.addRun(tokyo(2024, 1, 1 + i, 8), tokyo(2024, 1, 1 + i, 9));
        o.addRun(tokyo(2024, 1, 3 + i, 8), tokyo(2024, 1, 3 + i, 9));
    }
    o.close();
}

// Acts on the next modal dialog of type T as soon as it is open.
template<typename T>
void onModal(std::function<void(T *)> act)
{
    // A modal dialog runs its own event loop inside the call that opens it, so the test's code
    // cannot go on until it closes. The timer fires within that loop. For the same reason onModal
    // must be called before the click that opens the dialog.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null while no modal window is open and also for a modal window of another
        // type, so in both cases the timer simply tries again at the next tick.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may open or wait for further dialogs, and a
            // tick during that time would run it a second time. The timer is deleted later and not
            // at once, since its own signal is still being handled.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

} // namespace

// Each test makes its own pair of files, so the tests can run alone or in any order. The functions
// ending in _data fill the rows for the test of the same name, which Qt Test then runs once per
// row.
class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void overlappingHistories_data();
    void overlappingHistories();
    void mergingTwiceAddsNothing();
    void previewWritesNothing();
    void keptFiguresEqualFreshCount_data();
    void keptFiguresEqualFreshCount();
    void refusalLeavesTargetUntouched_data();
    void refusalLeavesTargetUntouched();
    void olderOtherIsReadAsItIs();
    void otherWithLogBesideIt();
    void killedDuringMergeLeavesTargetAsBefore();
    void commandLine_data();
    void commandLine();
    void helpPageButton_data();
    void helpPageButton();
    void bothWaysGiveOneMemory_data();
    void bothWaysGiveOneMemory();
    void hostileFileRefused_data();
    void hostileFileRefused();
    void finishedRunCompletesStoredOne();
    void nothingNewWritesNothing();
    void pathsBreakOnlyAfterSeparators_data();
    void pathsBreakOnlyAfterSeparators();
};

// The kept statistics can follow a merge in two ways. Both rows run against the same expected
// values, so the choice of way must not show in the result.
void TestMerge::overlappingHistories_data()
{
    QTest::addColumn<merge::StatisticsWay>("way");
    QTest::newRow("statistics through the trigger") << merge::StatisticsWay::Trigger;
    QTest::newRow("statistics counted again") << merge::StatisticsWay::Recount;
}

// The central case: one merge of TwoFiles, checked from its counts through history, marks, run log
// and statistics to the backup copy and the reported progress.
void TestMerge::overlappingHistories()
{
    QFETCH(merge::StatisticsWay, way);
    TwoFiles f;
    Database &db = f.t.db();
    const qint64 before = count(db, schema::kAnswerTable);
    // Collects every progress report as (done, total), in the order reported, for the checks at
    // the end.
    QList<QPair<qint64, qint64>> steps;
    const merge::Merged merged =
        merge::mergeFrom(db, f.o.path(), kNow, [&](qint64 done, qint64 total) { steps << qMakePair(done, total); }, way);
    const merge::Counts counts = merged.counts;

    // Four answers are new (questions 2, 3, 4 and 6) and one run, that of 5 April. The last figure
    // agrees with the two questions whose newest answer comes from OTHER, 2 and 4. Questions 3 and
    // 6 gain an answer but keep their marks.
    QCOMPARE(counts, (merge::Counts{4, 1, 2}));
    QCOMPARE(count(db, schema::kAnswerTable), before + 4);
    // The one answer both files had is there once; both answers of the same moment are there.
    QCOMPARE(db.scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\" WHERE ID=1")).toInt(), 1);
    // The inner query sorts the letters, so the result does not depend on which of the two answers
    // was stored first.
    QCOMPARE(db.scalar(Statement("SELECT group_concat(ANS,'') FROM (SELECT ANS FROM \"qbpm:qbrecord\" WHERE ID=6 ORDER BY ANS)"))
                 .toString(),
             QStringLiteral("アイ"));

    QCOMPARE(marksOf(db, 1), (QStringList{"○", "2024-04-01", "null"}));
    // OTHER answered on 5 April and this file on 2 April, so mark, day and check mark are all
    // taken from OTHER. They move together: a newer answer with the older file's check mark would
    // be a mixture neither learner saw.
    QCOMPARE(marksOf(db, 2), (QStringList{"○", "2024-04-05", "◆"}));
    // The blank, and not null, shows that this file's own value was left alone. OTHER's ◆ on this
    // question must not return.
    QCOMPARE(marksOf(db, 3), (QStringList{"○", "2024-04-06", " "}));
    QCOMPARE(marksOf(db, 4), (QStringList{"×", "2024-04-04", "null"}));
    // OTHER holds a ◆ here, but without an answer there is nothing to show that its check mark is
    // newer, so it is not taken over.
    QCOMPARE(marksOf(db, 5), (QStringList{"null", "null", "null"}));
    QCOMPARE(marksOf(db, 6), (QStringList{"○", "2024-04-07", "null"}));

    // Three starts from four rows in two files: the run of 2 April, which both hold, is there
    // once.
    QCOMPARE(db.scalar(Statement("SELECT group_concat(START_DATE_TIME,'/') FROM \"qbpm:gcount\"")).toString(),
             QStringLiteral("2024-04-01 09:00:00/2024-04-02 09:00:00/2024-04-05 09:00:00"));
    QCOMPARE(db.scalar(Statement("SELECT STUDY_SEC FROM \"qbpm:gcount\" WHERE START_DATE_TIME LIKE '2024-04-05%'")).toInt(), 3600);
    QCOMPARE(differencesFromFreshCount(db), QString());
    QCOMPARE(db.scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

    // A copy of the file as it was came first, named after the moment.
    const QStringList copies = QDir(backup::folderFor(f.t.path())).entryList({QStringLiteral("*.db")});
    // The list must hold exactly this one name, so a second copy made during the merge would fail
    // here too.
    QCOMPARE(copies, QStringList{QStringLiteral("qbpm-merge-2024-05-01-213000.db")});
    QCOMPARE(QFileInfo(merged.backup).fileName(), copies.first());
    {
        // The copy still has the old number of answers, which shows that it was taken before the
        // merge wrote its first row. The block closes it again.
        auto copy = Database::openForReading(QDir(backup::folderFor(f.t.path())).filePath(copies.first()));
        QCOMPARE(count(*copy, schema::kAnswerTable), before);
    }
    // Busy at first, then from nothing to all of it, never going back.
    QCOMPARE(steps.first(), qMakePair(qint64(0), qint64(0)));
    // A total of zero stands for "not known yet", so the last report must have a real total, and
    // all of it must be done.
    QVERIFY(steps.last().second > 0);
    QCOMPARE(steps.last().first, steps.last().second);
    // Once a total is known, it may not change, and the amount done may not fall or pass it. The
    // reports 0/0, 0/100, 40/100, 100/100 pass, while 40/100 followed by 40/120 fails.
    for (int i = 1; i < steps.size(); ++i)
        QVERIFY2(steps[i].second == 0 || (steps[i].first >= steps[i - 1].first && steps[i].first <= steps[i].second
                                          && (steps[i - 1].second == 0 || steps[i].second == steps[i - 1].second)),
                 qPrintable(QStringLiteral("step %1: %2/%3").arg(i).arg(steps[i].first).arg(steps[i].second)));
}

// Merging must be repeatable and work in both directions: a second merge changes nothing, and two
// files that took each other in hold the same history.
void TestMerge::mergingTwiceAddsNothing()
{
    TwoFiles f;
    Database &db = f.t.db();
    merge::mergeFrom(db, f.o.path(), kNow);
    const QByteArray once = contents(db);
    // The preview must agree with the merge that follows: all its counts are zero, although OTHER
    // still holds its five answers.
    QCOMPARE(merge::preview(db, f.o.path(), kNow), merge::Counts{});
    QCOMPARE(merge::mergeFrom(db, f.o.path(), kNow.addSecs(60)).counts, merge::Counts{});
    QCOMPARE(contents(db), once);

    // And back: the other computer takes this file in and ends with the same history and marks.
    f.t.close();
    // Here the roles change, so the former target is closed before it is read as the other file,
    // and OTHER is opened for writing.
    f.o.reopen();
    const merge::Counts back = merge::mergeFrom(f.o.db(), f.t.path(), kNow.addSecs(120)).counts;
    QCOMPARE(back.answers, 3); // questions 2, 3 and 6 as answered here
    f.t.reopen();
    // Sorting by the letter as well gives question 6's two answers of the same moment one order in
    // both files. Sorted by time alone, they could come out differently although the histories are
    // equal.
    const Statement history("SELECT ID,DATE_TIME,ANS,HANTEI FROM \"qbpm:qbrecord\" ORDER BY ID,DATE_TIME,ANS");
    QCOMPARE(rowsOf(f.o.db(), history), rowsOf(f.t.db(), history));
    // Each file keeps its own marks of question 5 (answered on neither) and 6 (answered on both at the
    // same moment).
    const Statement marks("SELECT ID,HANTEI,study_date,CKMARK FROM qbpm WHERE ID<5 ORDER BY ID");
    QCOMPARE(rowsOf(f.o.db(), marks), rowsOf(f.t.db(), marks));
    QCOMPARE(differencesFromFreshCount(f.o.db()), QString());
}

// The preview gives the same counts as the merge would but leaves both folders as they were, byte
// for byte. It therefore makes no backup copy and leaves no log behind.
void TestMerge::previewWritesNothing()
{
    TwoFiles f;
    const QMap<QString, QByteArray> target = closedBytes(f.t);
    // The constructor already closed OTHER, so its bytes can be read directly.
    const QMap<QString, QByteArray> other = folderBytes(f.o.folder());
    f.t.reopen();
    QCOMPARE(merge::preview(f.t.db(), f.o.path(), kNow), (merge::Counts{4, 1, 2}));
    QCOMPARE(closedBytes(f.t), target);
    QCOMPARE(folderBytes(f.o.folder()), other);
}

// Each row gives the way, the seed and three numbers of answers: those both files share, those
// given only here and those given only on the other computer.
void TestMerge::keptFiguresEqualFreshCount_data()
{
    QTest::addColumn<merge::StatisticsWay>("way");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("common");
    QTest::addColumn<int>("here");
    QTest::addColumn<int>("there");
    for (const auto &[name, way] : {std::pair{"trigger", merge::StatisticsWay::Trigger},
                                    std::pair{"recount", merge::StatisticsWay::Recount}}) {
        // The same four shapes of history, with the same seeds, go through both ways of bringing
        // the statistics up to date. The last two are the edges: nothing stored here at first, and
        // nothing new to bring.
        QTest::addRow("%s, both went on", name) << way << 11u << 120 << 150 << 170;
        QTest::addRow("%s, nothing in common", name) << way << 12u << 0 << 80 << 200;
        QTest::addRow("%s, into an empty history", name) << way << 13u << 0 << 0 << 150;
        QTest::addRow("%s, nothing new on the other", name) << way << 14u << 100 << 40 << 0;
    }
    // With Auto the merge chooses the way itself. The two rows are far apart in size: 6 new
    // answers for a history of 320, and 200 new ones for a history of 40. Which way was taken is
    // not checked, only that the figures are right.
    QTest::addRow("chosen by size, few new") << merge::StatisticsWay::Auto << 15u << 300 << 20 << 6;
    QTest::addRow("chosen by size, many new") << merge::StatisticsWay::Auto << 16u << 20 << 20 << 200;
}

void TestMerge::keptFiguresEqualFreshCount()
{
    QFETCH(merge::StatisticsWay, way);
    QFETCH(quint32, seed);
    QFETCH(int, common);
    QFETCH(int, here);
    QFETCH(int, there);
    TempDb t;
    TempDb o;
    divergingHistories(t, o, seed, common, here, there);
    // The empty braces leave out the progress callback, which the merge must manage without.
    const merge::Counts counts = merge::mergeFrom(t.db(), o.path(), kAfterAll, {}, way).counts;
    // The shared answers are already here, so exactly the answers given on the other computer
    // alone count as new.
    QCOMPARE(counts.answers, qint64(there));
    QCOMPARE(count(t.db(), schema::kAnswerTable), qint64(common + here + there));
    QCOMPARE(differencesFromFreshCount(t.db()), QString());
    QCOMPARE(marksAgainstNewestAnswers(t.db()), QString());
    // The trigger is back in place: the next answer moves the figures too.
    Learner(t.db()).answer(5, QStringLiteral("イ"), kNow);
    // A merge may put the statistics trigger out of action while it writes, but must not leave it
    // so. If the answer just given had not moved the figures, the fresh count would differ from
    // them here.
    QCOMPARE(differencesFromFreshCount(t.db()), QString());
}

// A row holds the kind of file to make, the reason expected in the exception and a piece of the
// message shown to the learner.
void TestMerge::refusalLeavesTargetUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<merge::Refusal>("reason");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "missing" << merge::Refusal::Missing << "見つかりません";
    QTest::newRow("zero bytes") << "zero bytes" << merge::Refusal::NotMirevo << "学習データ (qbpm.db) ではない";
    QTest::newRow("random bytes") << "random bytes" << merge::Refusal::NotMirevo << "学習データ (qbpm.db) ではない";
    QTest::newRow("foreign schema") << "foreign schema" << merge::Refusal::NotMirevo << "学習データ (qbpm.db) ではない";
    QTest::newRow("other columns") << "other columns" << merge::Refusal::NotMirevo << "学習データ (qbpm.db) ではない";
    QTest::newRow("damaged") << "truncated copy" << merge::Refusal::Damaged << "壊れている";
    QTest::newRow("newer version") << "newer version" << merge::Refusal::Newer << "新しい版";
    // The two questions are number 2, whose right answer is changed below, and number 5, which is
    // given another exam name. Both count as differing from this file's bank.
    QTest::newRow("bank differs") << "bank differs" << merge::Refusal::BankDiffers << "正解が違う問題が 2 問";
    QTest::newRow("unknown questions") << "unknown questions" << merge::Refusal::UnknownQuestions << "問題集にない問題 1 問";
    // The same target is reached in four ways. Comparing the texts of the paths would find only
    // the first, and the file must never be merged into itself.
    QTest::newRow("the file itself") << "itself" << merge::Refusal::SameFile << "そのもの";
    QTest::newRow("the file by another path") << "another path" << merge::Refusal::SameFile << "そのもの";
    QTest::newRow("the file by a symbolic link") << "symbolic link" << merge::Refusal::SameFile << "そのもの";
    QTest::newRow("the file by a hard link") << "hard link" << merge::Refusal::SameFile << "そのもの";
}

// Both the preview and the merge must refuse the file with the right reason, and afterwards the
// folders of both files must hold the same bytes as before.
void TestMerge::refusalLeavesTargetUntouched()
{
    QFETCH(QString, kind);
    QFETCH(merge::Refusal, reason);
    QFETCH(QString, says);
    TwoFiles f;
    QTemporaryDir elsewhere;
    // The name holds Japanese letters and blanks, so opening such a path and naming it in the
    // message are tried as well.
    QString other = elsewhere.filePath(QStringLiteral("別のPC の qbpm.db"));
    // These two kinds start from OTHER, a sound file, and change only its contents, so the refusal
    // can come from nothing but the comparison with this file's bank.
    if (kind == u"bank differs" || kind == u"unknown questions") {
        f.o.reopen();
        if (kind == u"bank differs") {
            f.o.db().exec(Statement("UPDATE qbpm SET CORRECT='イ' WHERE ID=2"));
            f.o.db().exec(Statement("UPDATE qbpm SET EXAM_NAME='2021年プロマネ3' WHERE ID=5"));
        } else {
            f.o.addQuestion(7);
            Learner(f.o.db()).answer(7, QStringLiteral("ア"), tokyo(2024, 4, 9));
        }
        f.o.close();
        other = f.o.path();
    } else if (kind == u"itself") {
        other = f.t.path();
    } else if (kind == u"another path") {
        // The system can follow "sub/.." only if the folder sub exists, so it is made on the next
        // line. It is there before the folder's bytes are taken and does not count as a change.
        other = f.t.folder() + QStringLiteral("/./sub/../qbpm.db");
        QDir(f.t.folder()).mkdir(QStringLiteral("sub"));
    } else if (kind == u"symbolic link") {
        QVERIFY(QFile::link(f.t.path(), other));
    } else if (kind == u"hard link") {
        // A hard link is a second name of equal standing, so there is no target to resolve as with
        // a symbolic link. Only the identity of the file itself shows that both names mean the
        // same one.
        QCOMPARE(::link(QFile::encodeName(f.t.path()).constData(), QFile::encodeName(other).constData()), 0);
    } else if (kind != u"missing") {
        writeFaultyFile(other, kind);
    }
    // This closes the target. It is opened again below by a connection of its own, whose block
    // ends before the bytes are compared.
    const QMap<QString, QByteArray> before = closedBytes(f.t);
    const QMap<QString, QByteArray> otherBefore = folderBytes(QFileInfo(other).absolutePath());
    {
        auto db = Database::openExisting(f.t.path());
        // The dry run comes first. The merge after it must refuse in the same way, so a learner is
        // not shown a preview of something that cannot be merged.
        for (const bool dryRun : {true, false}) {
            try {
                if (dryRun)
                    merge::preview(*db, other, kNow);
                else
                    merge::mergeFrom(*db, other, kNow);
                QFAIL("not refused");
            } catch (const merge::Refused &refused) {
                // The reason is for the program, the text for the learner. Its first line alone
                // must name both the cause and the file.
                QCOMPARE(refused.reason(), reason);
                const QString first = refused.text().section(u'\n', 0, 0);
                QVERIFY2(first.contains(says), qPrintable(first));
                QVERIFY2(first.contains(QFileInfo(other).fileName()), qPrintable(first));
            }
        }
    }
    QCOMPARE(closedBytes(f.t), before); // no backup copy either
    QCOMPARE(folderBytes(QFileInfo(other).absolutePath()), otherBefore);
}

// A file from the first version must merge with the same result as a current one, without being
// brought up to the current schema on the way.
void TestMerge::olderOtherIsReadAsItIs()
{
    TwoFiles f;
    // The other computer still runs a first version: its file as the first version's tables alone make
    // it (no indexes, statistics, settings, nor any table or column a later step added), holding the
    // same questions, answers and runs.
    QTemporaryDir elsewhere;
    const QString older = elsewhere.filePath(QStringLiteral("qbpm.db"));
    {
        // The old schema is made in memory and written out by VACUUM INTO, which leaves one
        // complete file with no log beside it. The block drops the memory database before the file
        // is filled.
        auto made = Database::openInMemory();
        schema::createAt(*made, 1);
        made->exec(Statement("VACUUM INTO :file").bind(QStringLiteral(":file"), older));
    }
    f.o.reopen();
    // Attaching the old file to OTHER's connection lets single statements copy the rows from one
    // database to the other.
    f.o.db().exec(Statement("ATTACH DATABASE :file AS older").bind(QStringLiteral(":file"), older));
    // The first version's own columns, as its file has them.
    for (const QString &table : {QStringLiteral("qbpm"), QStringLiteral("qbpm:qbrecord"), QStringLiteral("qbpm:gcount")}) {
        // The column names are read from the old file and used for both sides of the INSERT.
        // Fields that only the current schema has are left out in this way, and the order of the
        // columns does not matter.
        QStringList fields;
        for (const QVariantList &column : rowsOf(f.o.db(), Statement("SELECT name FROM pragma_table_info(:t,'older')")
                                                             .bind(QStringLiteral(":t"), table)))
            fields << column.first().toString();
        f.o.db().exec(Statement(QStringLiteral("INSERT INTO older.\"%1\" (%2) SELECT %2 FROM main.\"%1\"")
                                    .arg(table, fields.join(u','))));
    }
    // Detaching lets go of the old file before its bytes are recorded and the merge reads it.
    f.o.db().exec(Statement("DETACH DATABASE older"));
    f.o.close();
    const QMap<QString, QByteArray> other = folderBytes(elsewhere.path());

    // The same counts as for the current file: the answers, runs and marks needed for the merge
    // are all within the first version's columns.
    QCOMPARE(merge::mergeFrom(f.t.db(), older, kNow).counts, (merge::Counts{4, 1, 2}));
    QCOMPARE(differencesFromFreshCount(f.t.db()), QString());
    QCOMPARE(folderBytes(elsewhere.path()), other);
}

void TestMerge::otherWithLogBesideIt()
{
    // Copied from a computer where Mirevo was still running: the last answers are in the log beside the
    // file, which must be read too, and neither file is changed.
    TwoFiles f;
    f.o.reopen();
    // Moves what is in the log so far into the file itself, so that the answer given next is the
    // one that depends on the log being read.
    f.o.db().checkpoint();
    Learner(f.o.db()).answer(5, QStringLiteral("ウ"), tokyo(2024, 4, 10));
    // The copy is made while OTHER is still open. Closing it first would fold the log into the
    // file and leave nothing to test.
    QTemporaryDir copied;
    for (const QString &suffix : {QString(), QStringLiteral("-wal")})
        QVERIFY(QFile::copy(f.o.path() + suffix, copied.filePath(QStringLiteral("qbpm.db") + suffix)));
    QVERIFY(QFileInfo(copied.filePath(QStringLiteral("qbpm.db-wal"))).size() > 0);
    f.o.close();
    const QString other = copied.filePath(QStringLiteral("qbpm.db"));
    QMap<QString, QByteArray> before = folderBytes(copied.path());

    // TwoFiles' usual four new answers and question 5's, which is in the log. A merge that passed
    // over the log would report four.
    QCOMPARE(merge::mergeFrom(f.t.db(), other, kNow).counts.answers, 5);
    // Nobody had answered question 5 in this file, so the × can only have come from the log.
    QCOMPARE(marksOf(f.t.db(), 5).first(), QStringLiteral("×"));
    QMap<QString, QByteArray> after = folderBytes(copied.path());
    after.remove(QStringLiteral("qbpm.db-shm")); // the engine's shared memory for reading the log
    QCOMPARE(after, before);
}

void TestMerge::killedDuringMergeLeavesTargetAsBefore()
{
    // A merge large enough to report progress many times; the child is killed at a random step.
    constexpr int kRounds = 5;
    // Both files get fifty questions. The large histories are added below in bulk.
    TempDb t;
    TempDb o;
    for (TempDb *db : {&t, &o})
        for (int id = 1; id <= 50; ++id)
            db->addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 1 + id % 23);
    // Writes a long history with one statement instead of one call of Learner for each answer. Row
    // i belongs to question 1 + i % 50 and lies i seconds after midnight: i = 1 is question 2,
    // answered イ with ×, at 00:00:01. Even 60000 seconds are only 16 hours 40 minutes, so every
    // answer stays within its study date. The INSERT names no columns, so the order of the values
    // must follow the table's.
    auto history = [](Database &db, int answers, const QString &day) {
        db.exec(Statement(QStringLiteral(
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<:answers) "
                              "INSERT INTO \"qbpm:qbrecord\" SELECT q.EXAM_NAME,q.NUMBER,q.CATEGORY,q.category_number,"
                              "q.category_main,q.KEYWORD,CASE n.i%2 WHEN 0 THEN 'ア' ELSE 'イ' END,"
                              "CASE n.i%2 WHEN 0 THEN '○' ELSE '×' END,datetime(:day,'+'||n.i||' seconds'),q.ID,n.i%2,:day,"
                              "'00:00:10' "
                              "FROM n JOIN qbpm q ON q.ID=1+n.i%50"))
                    .bind(":answers", answers)
                    .bind(":day", day));
    };
    history(t.db(), 20000, QStringLiteral("2024-03-01"));
    history(o.db(), 60000, QStringLiteral("2024-04-01"));
    t.close();
    o.close();
    // Two pictures of the starting state are kept: the raw bytes of the closed file and a digest
    // of its contents. The bytes show whether the file itself was written to, the digest what a
    // reader sees after a kill.
    const QByteArray file = folderBytes(t.folder()).value(QStringLiteral("qbpm.db"));
    t.reopen();
    const QByteArray before = contents(t.db());
    t.close();

    // A new seed for each run, printed so that the same kill points can be used again. The exact
    // moment of the kill still depends on how fast the child runs.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        // The merge runs in a process of its own, because SIGKILL leaves it no chance to roll back
        // or tidy up. What protects the file must already be on the disk.
        child.start(QStringLiteral(MIREVO_MERGE_CHILD), {t.path(), o.path()});
        QVERIFY(child.waitForStarted());
        // Killed after a random step has been reported, before the last one (which comes just before
        // the commit).
        const int killAt = random.bounded(0, 8);
        QByteArray seen;
        // Waits until killAt + 1 whole lines have come. killAt is 0 to 7, so the child is killed
        // after one to eight reports. Several lines can arrive in one read, and a line counts only
        // with its line end.
        for (int steps = 0; steps <= killAt;) {
            QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
            seen += child.readAllStandardOutput();
            steps = int(seen.count('\n'));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        // The child may have written more between the last read and its death. Only with that rest
        // is the last line the furthest point it reported.
        seen += child.readAllStandardOutput();
        const QList<QByteArray> lines = seen.trimmed().split('\n');
        const QList<QByteArray> last = lines.last().split(' ');
        // Equal figures such as "900 900" mean that all the work was done and the commit may or
        // may not have gone through. "0 0" is the busy report at the start and does not count.
        const bool reachedCommit = last.size() == 2 && last[0] == last[1] && last[1] != "0";
        qInfo("round %d: killed after %s", round, lines.last().constData());
        // The file itself is never written by an uncommitted transaction: the log beside it holds it all.
        if (!reachedCommit)
            QVERIFY(folderBytes(t.folder()).value(QStringLiteral("qbpm.db")) == file);
        t.reopen();
        // Opening the file makes SQLite discard whatever an unfinished transaction left in the
        // log. Structure and contents are checked after that.
        QCOMPARE(t.db().scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        if (!reachedCommit)
            QCOMPARE(contents(t.db()), before);
        else if (contents(t.db()) != before)
            break; // committed just before the kill: the merge is complete, checked below
        // Closed again, so that the next round's child is the only process using the file.
        t.close();
    }
    t.close();
    // And then the merge runs to its end on the same file.
    t.reopen();
    // If no kill came after a commit, all 60000 answers are still new. If one did, they are
    // already here and nothing is added. Either way the file ends with 20000 + 60000 answers.
    const merge::Counts counts = merge::mergeFrom(t.db(), o.path(), kNow).counts;
    QVERIFY(counts.answers == 60000 || counts.answers == 0);
    QCOMPARE(count(t.db(), schema::kAnswerTable), 80000);
    QCOMPARE(differencesFromFreshCount(t.db()), QString());
}

// The command line tool ends with 0 after a merge and with 4 after a refusal.
void TestMerge::commandLine_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("merged") << "other" << 0 << "解答 4 件、起動履歴 1 件を取り込みました";
    QTest::newRow("not a database") << "random bytes" << 4 << "学習データ (qbpm.db) ではない";
    QTest::newRow("itself") << "itself" << 4 << "そのもの";
}

void TestMerge::commandLine()
{
    QFETCH(QString, other);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    TwoFiles f;
    QTemporaryDir elsewhere;
    QString otherPath = f.o.path();
    // Only "other" keeps the path of TwoFiles' second file. Any other word is passed to
    // writeFaultyFile as the kind of file to make.
    if (other == u"itself")
        otherPath = f.t.path();
    else if (other != u"other")
        writeFaultyFile(otherPath = elsewhere.filePath(QStringLiteral("qbpm.db")), other);
    // Also closes the target, so that the tool, a separate process, has it to itself.
    const QMap<QString, QByteArray> before = closedBytes(f.t);

    QProcess tool;
    tool.start(QStringLiteral(MIREVO_BANK_TOOL), {QStringLiteral("merge"), f.t.path(), otherPath});
    QVERIFY(tool.waitForFinished(60000));
    // The tool reports success on its standard output and a refusal on its error output, so each
    // message is looked for on its own side.
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2((exitCode == 0 ? out : err).contains(says), qPrintable(out + err));
    if (exitCode != 0) {
        QCOMPARE(closedBytes(f.t), before);
    } else {
        // The tool did the writing, so the result is read through a new connection: this file's
        // four answers and four new ones.
        f.t.reopen();
        QCOMPARE(count(f.t.db(), schema::kAnswerTable), 8);
        QCOMPARE(differencesFromFreshCount(f.t.db()), QString());
    }
}

// An empty confirmation stands for a file that is refused before the learner is asked anything.
void TestMerge::helpPageButton_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::newRow("brought in") << "other" << "解答 4 件、起動履歴 1 件を取り込みます"
                                << "解答 4 件、起動履歴 1 件を取り込みました。";
    QTest::newRow("refused") << "random bytes" << QString() << "は Mirevo の学習データ (qbpm.db) ではないため、取り込めません。";
}

// The whole path through the window: button, file dialog, confirmation, merge, message, and then
// every view that has to read its data again.
void TestMerge::helpPageButton()
{
    QFETCH(QString, other);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    TwoFiles f;
    QTemporaryDir elsewhere;
    QString otherPath = f.o.path();
    if (other != u"other")
        writeFaultyFile(otherPath = elsewhere.filePath(QStringLiteral("qbpm.db")), other);
    // From here on the window's session works with the file, so the checks use its database and no
    // longer the one TwoFiles opened.
    WindowSession s(f.t, kNow);
    TForm1 &window = *s.window;
    StudySession &session = window.session();
    Database &db = *session.database();
    window.PageControl1()->setCurrentWidget(window.page<HelpPage>());
    // Taken with the window already open, so a run logged at the start is included and only the
    // merged one is added later.
    const int runs = session.tblProgSCount().recordCount();
    const QByteArray before = contents(db);
    // Records which changes the session announces. The views depend on these announcements, so
    // their kind and number matter.
    QList<SessionChange::Kind> kinds;
    QObject::connect(&session, &StudySession::changed, [&](const SessionChange &change) { kinds << change.kind; });

    QString asked, informative;
    // Set up before the click, because the click returns only when the dialogs are closed. The
    // handler for the confirmation is set up inside the one for the file dialog, before accept(),
    // so that it is already waiting when the box opens.
    onModal<QFileDialog>([&](QFileDialog *dialog) {
        if (!confirmation.isEmpty())
            onModal<QMessageBox>([&](QMessageBox *box) {
                asked = box->text();
                informative = box->informativeText();
                box->button(QMessageBox::Ok)->click();
            });
        // This is the name Qt gives the line edit in its own file dialog. A dialog drawn by the
        // platform would have no such child.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(otherPath);
        // QFileDialog makes accept() protected, while it is public in QDialog. The function is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    click(s.w(), "btnMergeOther");
    QCOMPARE(text(s.w(), "btnMergeOther"), QStringLiteral("別のPCの学習データを取り込む…"));
    // After a refusal both are empty: no confirmation was shown.
    QCOMPARE(asked, confirmation);
    QCOMPARE(s.log.texts.size(), 1);
    QVERIFY2(s.log.firstLines().first().contains(message), qPrintable(s.log.texts.first()));
    // The refused file ends here: an error message, the same contents as before and no announced
    // change, so no view reads anything again.
    if (confirmation.isEmpty()) {
        QCOMPARE(s.log.icons.first(), QMessageBox::Critical);
        QCOMPARE(contents(db), before);
        QVERIFY(kinds.isEmpty());
        return;
    }
    // The confirmation warns that last-answer marks can change, and names the file whole.
    QVERIFY2(informative.contains(QStringLiteral("○ の問題が × に変わることがあります")), qPrintable(informative));
    QVERIFY(informative.contains(messages::pathText(otherPath)));
    // Exactly one announcement for the whole merge, not one for each answer brought in.
    QCOMPARE(kinds, QList<SessionChange::Kind>{SessionChange::Kind::HistoryMerged});
    // Every view reads the merged history: the history and run log, the selection's marks, the rates,
    // the panel's counts.
    QCOMPARE(session.tblAnsRecord().recordCount(), 8);
    QCOMPARE(text(s.w(), "edtAnsRC"), QStringLiteral("8"));
    // Of OTHER's two runs one was known here already, so the log grows by one.
    QCOMPARE(session.tblProgSCount().recordCount(), runs + 1);
    QueryDataset &selection = session.qryQuestSelect();
    selection.first();
    // Looks for question 2, whose mark and check mark came from OTHER. If the list ends without
    // it, QVERIFY stops the test, where the loop would otherwise go on for ever.
    while (selection.field(selection::list::kId).toInt() != 2)
        QVERIFY(selection.next());
    QCOMPARE(selection.text(selection::list::kHantei), QStringLiteral("○"));
    QCOMPARE(selection.text(selection::list::kCkmark), QStringLiteral("◆"));
    QList<QVariantList> shown;
    session.qryQuestCRate().walk([&](int row) {
        QVariantList values;
        for (int c = 0; c < session.qryQuestCRate().columnCount(); ++c)
            values << session.qryQuestCRate().value(row, c);
        shown << values;
    });
    // The rates are compared row by row in the start-up order, so a view that has the right
    // figures in another order fails as well.
    QCOMPARE(shown, rowsOf(db, stats::reference::questionRates(stats::QuestionRateOrder::StartUp)));
    QVERIFY(*session.counts() == stats::reference::lastAnswerCounts(db));
    QCOMPARE(differencesFromFreshCount(db), QString());
}


// The memory kept for a question depends on the order of its answers. Whichever file takes in the
// other, the answers must therefore be worked through by their time and not in the order they
// arrived.
void TestMerge::bothWaysGiveOneMemory_data()
{
    QTest::addColumn<int>("common");
    QTest::addColumn<int>("here");
    QTest::addColumn<int>("there");
    // 0/0/0: question 1 right on 05-01 and 05-20 here, wrong on 05-10 there.
    QTest::newRow("an answer between two of the other's") << 0 << 0 << 0;
    // Fifty shared answers, then 200 here and 150 there that overlap in time, so old and new
    // answers of the same question alternate.
    QTest::newRow("interleaved histories") << 50 << 200 << 150;
    // Few new answers: only their questions' memory is replayed.
    QTest::newRow("a few answers into a long history") << 400 << 20 << 10;
}

void TestMerge::bothWaysGiveOneMemory()
{
    QFETCH(int, common);
    QFETCH(int, here);
    QFETCH(int, there);
    TempDb a;
    TempDb b;
    // Zero answers here selects the small case made by hand, with one question and three answers.
    // The other rows use the random histories.
    if (here == 0) {
        a.addQuestion(1);
        b.addQuestion(1);
        Learner(a.db()).answer(1, QStringLiteral("ア"), tokyo(2024, 5, 1, 10));
        Learner(a.db()).answer(1, QStringLiteral("ア"), tokyo(2024, 5, 20, 10));
        Learner(b.db()).answer(1, QStringLiteral("イ"), tokyo(2024, 5, 10, 10));
        b.close();
    } else {
        divergingHistories(a, b, 35u, common, here, there);
    }
    merge::mergeFrom(a.db(), b.path(), kAfterAll);
    a.close();
    b.reopen();
    // The first file already holds both histories by now, so the second receives only the answers
    // it lacks. It gets them in the opposite direction from the first merge.
    merge::mergeFrom(b.db(), a.path(), kAfterAll.addSecs(60));
    a.reopen();
    const QString memory = keptMemory(a.db());
    // Two empty texts would be equal too, so the comparisons below mean something only once there
    // is a memory.
    QVERIFY(!memory.isEmpty());
    QCOMPARE(keptMemory(b.db()), memory);
    // Equal files could still be equally wrong, so the memory is also compared with one worked out
    // afresh from the whole history.
    QCOMPARE(memory, replayedMemory(a.db()));
    // section(u' ', 3) skips the first three fields and leaves the two dates. The first is the day
    // of the last answer, which shows that the wrong answer of 10 May, though it arrived last, was
    // put before it.
    if (here == 0) // the replay in time order: Good, Again nine days later, Good ten days after that
        QCOMPARE(memory.section(u' ', 3), QStringLiteral("2024-05-20 2024-05-26"));
}

// Each row changes OTHER with a few SQL statements. Changes to the schema must be refused as
// NotMirevo, with the name of what does not belong. Changes to values are refused for the rows,
// with what is wrong about them.
void TestMerge::hostileFileRefused_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<merge::Refusal>("reason");
    QTest::addColumn<QString>("says");
    const auto notMirevo = merge::Refusal::NotMirevo;
    const auto bad = merge::Refusal::BadRows;
    // The value of this column is computed whenever it is read, twenty million characters for each
    // row. The refusal must come from the schema alone, before any row is read.
    QTest::newRow("generated column")
        << QStringList{"ALTER TABLE \"qbpm:qbrecord\" ADD COLUMN big TEXT GENERATED ALWAYS AS (printf('%.*c',20000000,'x')) VIRTUAL"}
        << notMirevo << "列 big";
    QTest::newRow("trigger") << QStringList{"CREATE TRIGGER evil AFTER UPDATE ON qbpm BEGIN SELECT 1; END"} << notMirevo
                             << "トリガー evil";
    QTest::newRow("view") << QStringList{"CREATE VIEW answers AS SELECT * FROM \"qbpm:qbrecord\""} << notMirevo << "ビュー answers";
    QTest::newRow("extra table") << QStringList{"CREATE TABLE notes (t TEXT)"} << notMirevo << "表 notes";
    // A real column with this name hides SQLite's own row number. Here it holds 1 in every row, so
    // reading by rowid would no longer tell the rows apart.
    QTest::newRow("rowid column") << QStringList{"ALTER TABLE \"qbpm:qbrecord\" ADD COLUMN rowid INTEGER",
                                                 "UPDATE \"qbpm:qbrecord\" SET rowid=1"}
                                  << notMirevo << "列 rowid";
    // An existing table cannot be changed to WITHOUT ROWID, so it is built anew, filled and given
    // the old name. Name, columns and rows agree with the real table, and only the row number is
    // gone.
    QTest::newRow("without rowid")
        << QStringList{"CREATE TABLE runs (START_DATE_TIME TEXT PRIMARY KEY, END_DATE_TIME TEXT, STUDY_TIME TEXT, "
                       "STUDY_DATE TEXT, STUDY_SEC INTEGER) WITHOUT ROWID",
                       "INSERT INTO runs SELECT * FROM \"qbpm:gcount\"", "DROP TABLE \"qbpm:gcount\"",
                       "ALTER TABLE runs RENAME TO \"qbpm:gcount\""}
        << notMirevo << "WITHOUT ROWID";
    // The column has the expected name but another type, so comparing names alone would not find
    // it.
    QTest::newRow("another column type")
        << QStringList{"ALTER TABLE \"qbpm:qbrecord\" RENAME COLUMN ans_time TO ans_time_old",
                       "ALTER TABLE \"qbpm:qbrecord\" ADD COLUMN ans_time BLOB"}
        << notMirevo << "qbpm:qbrecord";
    // All five of OTHER's answers are rewritten, which is the number the message must give.
    QTest::newRow("dates in another form")
        << QStringList{"UPDATE \"qbpm:qbrecord\" SET DATE_TIME=replace(DATE_TIME,'-','/'),study_date=replace(study_date,'-','/')"}
        << bad << "正しくない行が 5 行";
    // The text has the right form and both fields agree on the day. Only a check against the
    // calendar finds that 30 February does not exist.
    QTest::newRow("a day that does not exist")
        << QStringList{"UPDATE \"qbpm:qbrecord\" SET DATE_TIME='2024-02-30 10:00:00',study_date='2024-02-30' WHERE ID=4"}
        << bad << "正しくない行が 1 行";
    // One second more than a day after kNow, which is 21:30:00 on 1 May. The study date is moved
    // along, so it gives no other cause for the refusal.
    QTest::newRow("an answer from the future")
        << QStringList{"UPDATE \"qbpm:qbrecord\" SET DATE_TIME='2024-05-02 21:30:01',study_date='2024-05-02' WHERE ID=4"}
        << bad << "1日以上先";
    // Question 4 was answered on 4 April. Both dates are valid, and only the comparison of one
    // with the other shows the mistake.
    QTest::newRow("study date not the answer's day")
        << QStringList{"UPDATE \"qbpm:qbrecord\" SET study_date='2024-01-01' WHERE ID=4"} << bad << "学習日";
    QTest::newRow("no question ID") << QStringList{"UPDATE \"qbpm:qbrecord\" SET ID=NULL WHERE ID=4"} << bad << "ID がありません";
    QTest::newRow("empty question ID") << QStringList{"UPDATE \"qbpm:qbrecord\" SET ID='' WHERE ID=4"}
                                       << merge::Refusal::UnknownQuestions << "問題集にない問題 1 問";
    QTest::newRow("a letter that is no choice") << QStringList{"UPDATE \"qbpm:qbrecord\" SET ANS='オ' WHERE ID=4"} << bad
                                                << "ア～エ";
    // Question 4 was answered エ and holds ×. With ア, the right letter, the stored × no longer
    // agrees with the bank.
    QTest::newRow("a mark the letter does not earn")
        << QStringList{"UPDATE \"qbpm:qbrecord\" SET ANS='ア' WHERE ID=4"} << bad << "正誤が問題集の正解と合いません";
    // Changes the run that only OTHER holds and leaves its answers as they are, so the run log
    // must be checked for itself.
    QTest::newRow("a run at no time")
        << QStringList{"UPDATE \"qbpm:gcount\" SET START_DATE_TIME='yesterday' WHERE START_DATE_TIME LIKE '2024-04-05%'"}
        << bad << "起動日時";
    QTest::newRow("a check mark of another kind")
        << QStringList{"UPDATE qbpm SET CKMARK='★' WHERE ID=4"} << bad << "チェックマーク";
}

// Runs like refusalLeavesTargetUntouched, but with a file that opens and has the right tables, so
// the refusal depends on a close look at schema and rows.
void TestMerge::hostileFileRefused()
{
    QFETCH(QStringList, change);
    QFETCH(merge::Refusal, reason);
    QFETCH(QString, says);
    TwoFiles f;
    f.o.reopen();
    // The statements run in the order listed, since later ones can build on earlier ones, as in
    // the row that replaces a whole table.
    for (const QString &sql : change)
        f.o.db().exec(Statement(sql));
    f.o.close();
    const QMap<QString, QByteArray> before = closedBytes(f.t);
    {
        auto db = Database::openExisting(f.t.path());
        // Measures the preview and the merge together against one limit.
        QElapsedTimer timer;
        timer.start();
        for (const bool dryRun : {true, false}) {
            try {
                if (dryRun)
                    merge::preview(*db, f.o.path(), kNow);
                else
                    merge::mergeFrom(*db, f.o.path(), kNow);
                QFAIL("not refused");
            } catch (const merge::Refused &refused) {
                QCOMPARE(refused.reason(), reason);
                const QString first = refused.text().section(u'\n', 0, 0);
                // The cause may stand in any line of the text here, while the file's name must
                // still be in the first.
                QVERIFY2(refused.text().contains(says), qPrintable(refused.text()));
                QVERIFY2(first.contains(QFileInfo(f.o.path()).fileName()), qPrintable(first));
            }
        }
        // Refused from its schema alone: the generated column is never computed.
        QVERIFY2(timer.elapsed() < 20000, "the other file's schema ran");
    }
    QCOMPARE(closedBytes(f.t), before); // no backup copy either
}

// A run is known by its start. If this file holds it without an end and OTHER has the end, the
// stored row is completed and no second one is added.
void TestMerge::finishedRunCompletesStoredOne()
{
    TwoFiles f;
    // Copied while the other computer was running: its run came here unfinished.
    f.t.addRun(tokyo(2024, 4, 10, 9));
    // The run is now stored here with a start only. OTHER gets the same start with an end 45
    // minutes later, which makes 2700 seconds.
    f.t.close();
    f.o.reopen();
    f.o.addRun(tokyo(2024, 4, 10, 9), tokyo(2024, 4, 10, 9, 45));
    f.o.close();
    f.t.reopen();
    const merge::Counts counts = merge::mergeFrom(f.t.db(), f.o.path(), kNow).counts;
    QCOMPARE(counts.runs, 1);          // the one started on 04-05
    QCOMPARE(counts.completedRuns, 1); // the one started on 04-10
    // All four fields of the end are filled in together: the moment, the duration as text, the
    // study date and the seconds.
    QCOMPARE(rowsOf(f.t.db(), Statement("SELECT END_DATE_TIME,STUDY_TIME,STUDY_DATE,STUDY_SEC FROM \"qbpm:gcount\" "
                                      "WHERE START_DATE_TIME='2024-04-10 09:00:00'")),
             (QList<QVariantList>{{QStringLiteral("2024-04-10 09:45:00"), QStringLiteral("00:45:00"),
                                   QStringLiteral("2024-04-10"), 2700}}));
    // The two runs from the beginning, the completed one and the new one of 5 April. A fifth row
    // would mean that the completed run had been added again.
    QCOMPARE(count(f.t.db(), schema::kRunTable), 4);
    // Once complete, nothing more to bring; and the finished run never goes back to unfinished.
    QVERIFY(merge::preview(f.t.db(), f.o.path(), kNow).nothing());
    f.t.close();
    f.o.reopen();
    // In the other direction both files already have the end, so there is nothing to complete, and
    // OTHER's own row keeps its length.
    QCOMPARE(merge::mergeFrom(f.o.db(), f.t.path(), kNow).counts.completedRuns, 0);
    QCOMPARE(f.o.db().scalar(Statement("SELECT STUDY_SEC FROM \"qbpm:gcount\" WHERE START_DATE_TIME='2024-04-10 09:00:00'")).toInt(),
             2700);
}

void TestMerge::nothingNewWritesNothing()
{
    TwoFiles f;
    merge::mergeFrom(f.t.db(), f.o.path(), kNow);
    // Taken after the first merge, so it includes everything that merge wrote.
    const QMap<QString, QByteArray> once = closedBytes(f.t);
    f.t.reopen();
    // A minute later, so a second backup copy would get a name of its own and could not hide
    // behind the first.
    const merge::Merged again = merge::mergeFrom(f.t.db(), f.o.path(), kNow.addSecs(60));
    QVERIFY(again.counts.nothing());
    // An empty path tells the caller that no copy was made.
    QVERIFY(again.backup.isEmpty());
    QCOMPARE(closedBytes(f.t), once); // no second copy, no byte changed
}

void TestMerge::pathsBreakOnlyAfterSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    // The narrow widths force the path onto several lines, while the last row has room for all of
    // it on one.
    QTest::newRow("latin names") << "/home/learner/Documents/second-pc/qbpm.db" << 120;
    QTest::newRow("japanese names") << "/home/学習者/ドキュメント/別のパソコン/qbpm.db" << 110;
    QTest::newRow("wide enough") << "/media/usb/qbpm.db" << 2000;
}

// A path in a message box breaks between its folders, never inside a name.
void TestMerge::pathsBreakOnlyAfterSeparators()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    const QString shown = messages::pathText(path);
    QString plain = shown;
    // The shown text may carry invisible characters: U+200B allows a line break and U+2060 forbids
    // one. Without them it must be the plain path again, so nothing visible was added or lost.
    plain.remove(QChar(0x200B)).remove(QChar(0x2060));
    QCOMPARE(plain, QDir::toNativeSeparators(path));
    QTextLayout layout(shown, QApplication::font());
    QTextOption wrap;
    // This mode prefers the allowed places but breaks anywhere if a piece does not fit, so a name
    // without a place to break nearby could be split.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The positions count the invisible characters too, so the piece is cut from the shown
        // text first and cleaned afterwards.
        lines << shown.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).remove(QChar(0x2060));
    }
    layout.endLayout();
    // The last line is left out, since it ends with the file's name and not with a separator.
    for (int i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith(QDir::separator()), qPrintable(lines.join(u'|')));
    QCOMPARE(lines.join(QString()), plain);
    // With a single line the loop above checks nothing, so the narrow rows must really have been
    // broken.
    QVERIFY(width > 1000 || lines.size() > 1);
}

// Supplies main() with a QApplication, which the window, the dialogs and the fonts used above
// need. The moc output is included because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestMerge)
#include "test_merge.moc"
