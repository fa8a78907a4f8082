// Storage: the schema, the connection rules, the datasets and the SQL semantics every statement of the
// program relies on, each on a real SQLite file.
#include "fixtures.h"

#include "core/runlog/runlog.h"
#include "core/settings/settings.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/diskspace.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "ui/widgets/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

// Exercises the storage layer through Qt Test slots that each build their own temporary database,
// folder or plain values, so no slot depends on rows or files left by another. A slot ending in
// _data fills a table of cases, and Qt Test runs its namesake once per row, which reads the values
// back with QFETCH. SQL results are mostly compared as text made by rows(), some of them over the
// small data set of history(). Expected failures are caught as DbError and checked by fault or
// text, with a QFAIL after the call so that a missing exception fails too.
Q_DECLARE_METATYPE(mirevo::DbFault)

using namespace mirevo;
using namespace mirevo::test;

namespace {

// All rows of a statement as "a,b|c,d"; reals printed with up to 6 significant digits.
QString rows(Database &db, const Statement &statement)
{
    // A statement without rows gives an empty text, so an expectation of "" cannot tell "no row"
    // from one row holding a single empty text. Cells are not escaped: a comma or bar inside a
    // value would read as a separator.
    QSqlQuery query = db.exec(statement);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
            // Null is tested before the type, because a null converts to 0 as a real and to an
            // empty text otherwise, and either would hide it from the comparison.
            if (v.isNull())
                cells << QStringLiteral("null");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 6);
            else
                cells << v.toString();
        }
        out << cells.join(u',');
    }
    return out.join(u'|');
}

// A history of one question answered three times (one wrong) on 2024-05-01, and one question answered
// once, wrongly, on 2024-04-30; run rows of 60 s and 30 s on one day and one run that never ended.
void history(TempDb &t)
{
    // Question 1's exam name ends in a 1 on purpose: the whole-text equality case searches for the
    // name without it and must find nothing.
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(2, QStringLiteral("2008年プロマネ"), 5, 9);
    t.addQuestion(3);
    // The second argument is the stored MIS value, 1 for a wrong answer: question 1 gets three
    // rows with a sum of 1, question 2 one row with a sum of 1, question 3 none. These calls fill
    // the history and leave HANTEI in qbpm null, which the null cases in semantics_data() count
    // on.
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(1, 1, QDate(2024, 5, 1));
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(2, 1, QDate(2024, 4, 30));
    // The two ended runs add up to 90 s on 2024-05-01, which is 1.5 minutes. The third has no end,
    // so its STUDY_SEC is null and its day must be absent from the sums per day.
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(9, 0)), QDateTime(QDate(2024, 5, 1), QTime(9, 1)));
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 30)));
    t.addRun(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. There is no init() or cleanup(), so every slot must set up what it needs itself. A table
// slot has to be named exactly like its test plus _data, or the test runs without rows and QFETCH
// fails.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void semantics_data();
    void semantics();
    void localTodayComesFromTheClock();
    void randomOrderDiffersBetweenRuns();

    void createsSchemaWithWalAndFullSync();
    void upgradeKeepsTheLearnersData();
    void examDateIsKeptInTheDatabase();
    void nextExamDay_data();
    void nextExamDay();
    void refusesWhatIsNotOurDatabase_data();
    void refusesWhatIsNotOurDatabase();

    void refusedFileKeepsEveryByte_data();
    void refusedFileKeepsEveryByte();
    void lockHeldByAnotherProgramIsReportedAsLocked();
    void fullDiskIsReportedAsFull();
    void engineErrorsAreClassified_data();
    void engineErrorsAreClassified();
    void roomToWriteCountsTheLeftLog_data();
    void roomToWriteCountsTheLeftLog();
    void nearlyFullDiskOpensReadOnly_data();
    void nearlyFullDiskOpensReadOnly();
    void writeProtectedDatabaseOpensReadOnly_data();
    void writeProtectedDatabaseOpensReadOnly();
    void checkpointLeavesEverythingInTheOneFile();
    void dailyBackupKeepsTheLastSeven();
    void backupThatCannotBeWrittenFailsAndLeavesTheDatabase();
    void backupRemovesPartsOfEveryDay_data();
    void backupRemovesPartsOfEveryDay();
    void rotationNeverRemovesTheCopyJustMade_data();
    void rotationNeverRemovesTheCopyJustMade();
    void backupWithoutRoomWritesNothing();
    void backupOnItsOwnThreadLetsAnswersGoOn();
    void queryDatasetCountsTheWholeResult();
    void failedRefreshLeavesQueryClosedAndEmpty();
    void tableDatasetAppendsAndCompletesByKey();
    void tableDatasetReadsAcrossRowidGaps();
    void upgradeAddsIndexesAndKeepsTheLearnersData();
    void modelFollowsDataset();
    void declaredColumnMissingFromTheResultFails_data();
    void declaredColumnMissingFromTheResultFails();
    void gridRefusesAColumnItsDatasetDoesNotDeclare_data();
    void gridRefusesAColumnItsDatasetDoesNotDeclare();

    void transactionIsAllOrNothing();
    void timeTexts_data();
    void timeTexts();
};

void TestStorage::semantics_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("table name QBPM") << "select count(*) from QBPM" << "3";
    QTest::newRow("table name qbpm") << "select count(*) from qbpm" << "3";
    // HANTEI is null for question 1, so both spellings of the test give 1, and the third 1 is the
    // id itself.
    QTest::newRow("column names ignore case") << "select HANTEI is null, hantei is null, Id from qbpm where ID=1"
                                               << "1,1,1";
    // The colon is not allowed in a bare SQL name, so these tables must be quoted wherever they
    // are used; quoting does not make the name case-sensitive in SQLite.
    QTest::newRow("colon table names") << "select count(*) from \"QBPM:QBRECORD\"" << "4";
    // Unrounded rate of one question: 1 wrong of 3 is 66.666..., not 100 (real-valued division).
    QTest::newRow("real-valued rate")
        << "SELECT id,count(id) as ansa,(count(id)-sum(mis)) as coa,sum(mis) as misa,"
           "(1-sum(mis)*1.0/count(id))*100 as corate FROM \"qbpm:qbrecord\" group by id order by corate,id"
        << "2,1,0,1,0|1,3,2,1,66.6667";
    // For question 1, 1-1/3 is 0.6667, times 100 is 66.67, rounded 67. Multiplying by 1.0 matters:
    // with integers 1/3 would be 0 and the rate 100.
    QTest::newRow("rounded rate") << "SELECT id,cast(round((1-sum(mis)*1.0/count(id))*100) as integer) "
                                     "FROM \"qbpm:qbrecord\" group by id"
                                  << "1,67|2,0";
    // No ORDER BY here: SQL itself promises no order for groups, so this row pins the ascending
    // order the engine gives. Dates stored as yyyy-MM-dd sort as text in calendar order, which
    // makes the last group the latest day.
    QTest::newRow("groups ascend, last is the latest day")
        << "SELECT study_date,count(id) FROM \"qbpm:qbrecord\" group by study_date" << "2024-04-30,1|2024-05-01,3";
    // 60+30 = 90 s, times 1.0, over 60 gives 1.5; integer division would give 1. The unended run
    // of 2024-05-02 forms no group because WHERE drops it before grouping.
    QTest::newRow("studymin with a fraction, unfinished runs left out")
        << "SELECT study_date,sum(study_sec)*1.0/60 as studymin FROM \"qbpm:gcount\" "
           "where study_sec is not null group by study_date"
        << "2024-05-01,1.5";
    // A comparison with null yields null, which WHERE treats as not true, so the three unmarked
    // questions are counted by neither = nor <>. A query for "not ○" must ask for null as well if
    // it means to include them.
    QTest::newRow("null is never equal to a text")
        << "select (select count(*) from qbpm where hantei='○'),(select count(*) from qbpm where hantei<>'○'),"
           "(select count(*) from qbpm where hantei is null)"
        << "0,0,3";
    // julianday() of a midnight ends in .5, for example 2460370.5 for 2024-03-01 and 2460369.5 for
    // 2024-02-29. The cast cuts both the same way, to 2460370 and 2460369, so the difference is a
    // whole number of days.
    QTest::newRow("day numbers across a month end")
        << "select cast(julianday('2024-03-01') as integer)-cast(julianday('2024-02-29') as integer)" << "1";
    QTest::newRow("day numbers across a year end")
        << "select cast(julianday('2024-01-01') as integer)-cast(julianday('2023-12-31') as integer)" << "1";
    QTest::newRow("yesterday across a year end")
        << "select count(*) from (select '2023-12-31' as d) where cast(julianday(d) as integer)="
           "cast(julianday('2024-01-01') as integer)-1"
        << "1";
    QTest::newRow("null date gives a null day number") << "select cast(julianday(null) as integer)" << "null";
    // LIMIT is an upper bound: asking for 25 of 3 questions is no error and pads nothing.
    QTest::newRow("limit with fewer rows gives them all") << "select count(*) from (select id from qbpm "
                                                             "order by random() limit 25)"
                                                          << "3";
    QTest::newRow("whole-text equality")
        << "select count(*) from qbpm where exam_name='2023年プロマネ'" << "0";
    QTest::newRow("LIKE finds the text anywhere") << "select id from qbpm where quest_state like '%2の問%'" << "2";
    // Questions 1 and 2 each have one wrong answer. Question 3 has no history row, so it forms no
    // group and cannot pass HAVING.
    QTest::newRow("IN subquery with HAVING")
        << "select id from qbpm where id in (select id from \"qbpm:qbrecord\" group by id having sum(mis)>=1) "
           "order by id"
        << "1|2";
}

// Each row gets a fresh database with the same history, so the cases can be reordered or run
// alone.
void TestStorage::semantics()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    TempDb t;
    history(t);
    QCOMPARE(rows(t.db(), Statement(sql)), expected);
}

// "Today" is the learner's local day from the application clock, not SQLite's UTC current_date: at
// 00:30 in Japan it is already the next day there while UTC is still on the day before.
void TestStorage::localTodayComesFromTheClock()
{
    TempDb t;
    history(t);
    const FixedClock clock(tokyo(2024, 5, 1, 0, 30));
    QCOMPARE(clock.today(), QDate(2024, 5, 1));
    QCOMPARE(clock.now().toUTC().date(), QDate(2024, 4, 30));
    const Statement answeredToday =
        Statement("select count(*) from \"qbpm:qbrecord\" where study_date=:today")
            .bind(":today", timetext::storeDate(clock.today()));
    // Three answers lie on 2024-05-01, the day in Tokyo. The UTC day, 2024-04-30, would have
    // matched the single answer of question 2, so the count tells the two days apart.
    QCOMPARE(rows(t.db(), answeredToday), QStringLiteral("3"));
}

void TestStorage::randomOrderDiffersBetweenRuns()
{
    TempDb t;
    // Forty questions make a chance repeat of the whole order practically impossible (1 in 40
    // factorial). With a handful of rows the last check would fail now and then.
    for (int id = 1; id <= 40; ++id)
        t.addQuestion(id);
    // The random key is computed per row in the inner select and sorted outside. The limit of 100
    // exceeds the 40 rows, so both draws return every question and can differ by order alone.
    const Statement draw("select id from (select id,random() as key from qbpm order by key limit 100)");
    const QString first = rows(t.db(), draw);
    QCOMPARE(first.split(u'|').size(), 40);
    QVERIFY(first != rows(t.db(), draw));
}

void TestStorage::createsSchemaWithWalAndFullSync()
{
    TempDb t;
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(t.db().scalar(Statement("PRAGMA synchronous")).toInt(), 2); // FULL
    // Compares names and their order as SELECT * returns them, so a column added, renamed or moved
    // in the table without the same change in answerFields() fails here.
    QSqlQuery q = t.db().exec(Statement("select * from \"qbpm:qbrecord\""));
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
        fields << q.record().fieldName(i);
    QCOMPARE(fields, schema::answerFields());
    t.close();
    t.reopen();
    // WAL mode is stored in the database file, but synchronous belongs to the connection and falls
    // back to the engine's default on a new one. The second check therefore proves that opening an
    // existing file sets it too, not just creating one.
    QCOMPARE(t.db().scalar(Statement("PRAGMA synchronous")).toInt(), 2);
}

void TestStorage::refusesWhatIsNotOurDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("見つかりません");
    QTest::newRow("not a database") << QByteArray(4096, 'x') << QStringLiteral("データベースファイルではありません");
    // The content "sqlite" is a marker, not file content: the test then builds a real SQLite
    // database with one unrelated table.
    QTest::newRow("foreign SQLite file") << QByteArray("sqlite") << QStringLiteral("Mirevoのデータベースではありません");
}

void TestStorage::refusesWhatIsNotOurDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedText);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    if (content == "sqlite") {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("create table t(x)"));
        other.close();
        // The handle must be emptied before removeDatabase(), because Qt warns that a connection
        // is still in use as long as a QSqlDatabase copy refers to it. The QSqlQuery above is a
        // temporary, gone at the end of its statement.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    try {
        Database::openExisting(path);
        QFAIL("opened");
    } catch (const DbError &e) {
        // The wording is compared ignoring case and as a part of the message, so text around it,
        // such as a path, may change freely.
        QVERIFY2(e.text().contains(expectedText, Qt::CaseInsensitive), qPrintable(e.text()));
    }
    // Never an empty database in the learner's folder.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

void TestStorage::refusedFileKeepsEveryByte_data()
{
    QTest::addColumn<QString>("kind");
    // DbFault can be a data column thanks to the Q_DECLARE_METATYPE at the top; a new enum used
    // this way needs its own.
    QTest::addColumn<DbFault>("fault");
    QTest::newRow("zero bytes") << QStringLiteral("zero bytes") << DbFault::NotDatabase;
    QTest::newRow("random bytes") << QStringLiteral("random bytes") << DbFault::NotDatabase;
    QTest::newRow("truncated copy") << QStringLiteral("truncated copy") << DbFault::Damaged;
    QTest::newRow("foreign schema") << QStringLiteral("foreign schema") << DbFault::Foreign;
    QTest::newRow("other columns") << QStringLiteral("other columns") << DbFault::Foreign;
    // The faults are kept apart, so that a damaged file or one written by a newer version is not
    // reported as no database at all.
    QTest::newRow("newer version") << QStringLiteral("newer version") << DbFault::Newer;
}

// Refused before anything is written: no journal mode switched, no version stamped, no file added.
void TestStorage::refusedFileKeepsEveryByte()
{
    QFETCH(QString, kind);
    QFETCH(DbFault, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    writeFaultyFile(path, kind);
    // The whole folder is recorded, not just the database file, so a journal, log or shared-memory
    // file left beside it shows up as a difference too.
    const auto before = folderBytes(dir.path());
    try {
        Database::openExisting(path);
        QFAIL("opened");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), fault);
        QCOMPARE(e.path(), path);
    }
    QCOMPARE(folderBytes(dir.path()), before);
}

void TestStorage::lockHeldByAnotherProgramIsReportedAsLocked()
{
    TempDb t;
    t.addQuestion(1);
    // Declared after the TempDb, so it is destroyed first and the lock is gone by the time the
    // database is taken down. SQLite allows one writer at a time, so the transaction below cannot
    // get its turn.
    WriteLock other(t.path());
    try {
        t.db().transaction([&] { t.addAnswer(1, 0, QDate(2024, 5, 1)); });
        QFAIL("stored under another program's lock");
    } catch (const DbError &e) {
        // The engine's error has to come out of transaction() with its fault intact; the caller
        // tells a lock from a full disk by it.
        QCOMPARE(e.fault(), DbFault::Locked);
        QVERIFY2(e.text().contains(QStringLiteral("locked")), qPrintable(e.text()));
    }
}

void TestStorage::fullDiskIsReportedAsFull()
{
    TempDb t;
    // The engine's own "disk full": no page beyond those the file has now.
    const int pages = t.db().scalar(Statement("PRAGMA page_count")).toInt();
    // The limit holds for this connection alone and is not stored in the file, so it ends with the
    // test.
    t.db().exec(Statement(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
    try {
        // The first inserts may still succeed in free space of existing pages, hence a loop up to
        // 1000 rather than one insert. Which id meets the limit does not matter.
        for (int id = 1; id <= 1000; ++id)
            t.addQuestion(id);
        QFAIL("no page limit met");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::DiskFull);
    }
}

void TestStorage::engineErrorsAreClassified_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nearlyFull");
    QTest::addColumn<DbFault>("fault");
    QTest::newRow("full by its code") << 13 << "database or disk is full" << false << DbFault::DiskFull;
    // A failure may arrive with no code, just a text to which more words have been added, so the
    // classification has to find the engine's wording inside a longer message.
    QTest::newRow("full by its text") << 0 << "database or disk is full Unable to commit" << false << DbFault::DiskFull;
    // SQLite keeps the primary code in the low byte and the detail above it: 5 | (1 << 8) is 261
    // and must still count as 5, busy. Comparing the full number with 5 would miss it.
    QTest::newRow("busy, extended code") << (5 | (1 << 8)) << "database is locked" << false << DbFault::Locked;
    // The engine cannot grow its shared-memory index on a full disk and calls it an I/O error.
    QTest::newRow("I/O error, disk nearly full") << (10 | (19 << 8)) << "disk I/O error" << true << DbFault::DiskFull;
    QTest::newRow("I/O error by its text, disk nearly full") << 0 << "disk I/O error Unable to fetch row" << true
                                                             << DbFault::DiskFull;
    // The same I/O error with room on the disk stays Other, so the nearly-full flag is what turns
    // it into DiskFull.
    QTest::newRow("I/O error, room on the disk") << 10 << "disk I/O error" << false << DbFault::Other;
    // The flag changes I/O errors alone: on a nearly full disk damage stays Damaged, and the
    // syntax error below stays Other.
    QTest::newRow("damaged, disk nearly full") << 11 << "database disk image is malformed" << true << DbFault::Damaged;
    QTest::newRow("syntax, disk nearly full") << 1 << "near \"x\": syntax error" << true << DbFault::Other;
}

void TestStorage::engineErrorsAreClassified()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, nearlyFull);
    QFETCH(DbFault, fault);
    // Code, text and disk state are plain arguments, so faults that are hard to provoke on a real
    // disk can be checked without a database.
    QCOMPARE(classifyEngineError(code, text, nearlyFull), fault);
}

void TestStorage::roomToWriteCountsTheLeftLog_data()
{
    QTest::addColumn<qint64>("logBytes");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("room");
    // The boundary is the reserve plus the bytes of a log left beside the database, with equality
    // counting as enough. With a log of 300000 bytes, reserve + 300000 passes and reserve + 299999
    // does not.
    constexpr qint64 reserve = diskspace::kRunReserve;
    QTest::newRow("no log, just enough") << qint64(0) << reserve << true;
    QTest::newRow("no log, one byte short") << qint64(0) << reserve - 1 << false;
    QTest::newRow("log left, just enough") << qint64(300000) << reserve + 300000 << true;
    QTest::newRow("log left, one byte short") << qint64(300000) << reserve + 299999 << false;
    QTest::newRow("nearly nothing left") << qint64(0) << qint64(28 * 1024) << false;
    // A free space of -1 stands for a volume that gives no answer. It must count as room, or a
    // learner on such a volume could never store anything.
    QTest::newRow("volume cannot be asked") << qint64(300000) << qint64(-1) << true;
}

void TestStorage::roomToWriteCountsTheLeftLog()
{
    QFETCH(qint64, logBytes);
    QFETCH(qint64, free);
    QFETCH(bool, room);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    // With 0 bytes no log file exists at all, so the first rows also cover a missing log. resize()
    // is enough because the check depends on the length; qbpm.db itself is not created in this
    // test.
    if (logBytes > 0) {
        QFile log(path + QStringLiteral("-wal"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        QVERIFY(log.resize(logBytes));
    }
    // While this object lives, the storage code sees the given number as the free space; the scope
    // of the variable decides how long the disk counts as full.
    FakeFreeSpace fake(free);
    QCOMPARE(diskspace::roomToWrite(path), room);
}

void TestStorage::nearlyFullDiskOpensReadOnly_data()
{
    QTest::addColumn<bool>("logLeft");
    QTest::newRow("the file alone") << false;
    QTest::newRow("a log left by a crash") << true;
}

void TestStorage::nearlyFullDiskOpensReadOnly()
{
    QFETCH(bool, logLeft);
    TempDb t;
    t.addQuestion(1);
    // Unlike addAnswer(), answer() also marks the question itself, so the later tests find the
    // result in both the history and qbpm.
    t.answer(1, 1, QDate(2024, 5, 1));
    // The files as a crash leaves them (the connection still open: the answer is in the log only), or
    // as a clean close leaves them.
    QTemporaryDir crashed;
    const QString path = crashed.filePath(QStringLiteral("qbpm.db"));
    if (!logLeft)
        t.db().checkpoint();
    // The empty suffix stands for the database file, which is copied whatever its size. A -wal or
    // -shm without bytes is skipped, so after the checkpoint no log comes along, as the next check
    // confirms.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString from = t.path() + QLatin1String(suffix);
        if (QFileInfo(from).size() > 0 || !*suffix)
            QVERIFY(QFile::copy(from, path + QLatin1String(suffix)));
    }
    QCOMPARE(QFileInfo::exists(path + QStringLiteral("-wal")), logLeft);
    // Taken before the first opening, so that anything the read-only opening changes or adds is
    // caught by the comparison after the block.
    const auto before = folderBytes(crashed.path());

    {
        // 28 KiB is below the run reserve, as the row "nearly nothing left" of
        // roomToWriteCountsTheLeftLog_data() shows, so the opening has to fall back to read-only.
        FakeFreeSpace fake(28 * 1024);
        auto db = Database::openExisting(path);
        QVERIFY(db->readOnly());
        QCOMPARE(db->readOnlyCause(), Database::ReadOnlyCause::DiskFull);
        // The learner's figures can be read, the answer in the log included.
        QCOMPARE(rows(*db, Statement("SELECT ID,HANTEI FROM \"qbpm:qbrecord\"")), QStringLiteral("1,×"));
        try {
            db->transaction([&] { db->exec(Statement("UPDATE qbpm SET CKMARK='◆'")); });
            QFAIL("stored on a full disk");
        } catch (const DbError &e) {
            // The fault is ReadOnly and not DiskFull: the write is refused because of how the file
            // was opened. The cause stays available from readOnlyCause().
            QCOMPARE(e.fault(), DbFault::ReadOnly);
        }
        // A checkpoint on a read-only database must neither throw nor move the log into the file;
        // callers need not ask readOnly() first.
        db->checkpoint();
    }
    QCOMPARE(folderBytes(crashed.path()), before);

    // With room again the same file is written as usual.
    auto db = Database::openExisting(path);
    // The faked value ended with the block, so this opening sees the real volume. Read-only is
    // decided anew at each opening and not remembered in the file.
    QVERIFY(!db->readOnly());
    QCOMPARE(db->readOnlyCause(), Database::ReadOnlyCause::None);
}

void TestStorage::writeProtectedDatabaseOpensReadOnly_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    // On Unix a read-only folder leaves the file's own permissions alone but keeps log and
    // shared-memory files from being created beside it, so this case needs its own handling.
    QTest::newRow("read-only folder") << true;
}

void TestStorage::writeProtectedDatabaseOpensReadOnly()
{
    QFETCH(bool, folder);
    TempDb t;
    t.addQuestion(1);
    // Closed before the permissions change, so that the next opening meets the protection from the
    // start and not a connection that could already write.
    t.close();
    const QString target = folder ? t.folder() : t.path();
    const auto permissions = QFile::permissions(target);
    // All four write flags are cleared, since Qt keeps the owner's and the current user's rights
    // apart and one left set could still allow writing.
    QFile::setPermissions(target, permissions & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                                                  | QFile::WriteUser));
    const auto before = folderBytes(t.folder());
    {
        t.reopen();
        QVERIFY(t.db().readOnly());
        QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 1);
        try {
            t.db().transaction([&] { t.addAnswer(1, 0, QDate(2024, 5, 1)); });
            QFAIL("stored into a write-protected database");
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::ReadOnly);
        }
        t.db().checkpoint();
        t.close();
    }
    // Write access comes back before the end, or the temporary folder could not be removed.
    QFile::setPermissions(target, permissions);
    const auto after = folderBytes(t.folder());
    // Names are compared before contents, so an extra or lost file is reported as such and not
    // buried in a difference of bytes.
    QCOMPARE(after.keys(), before.keys());
    QCOMPARE(after, before);
}

void TestStorage::checkpointLeavesEverythingInTheOneFile()
{
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 1, QDate(2024, 5, 1));
    // The connection stays open, as after a crash: the answer is in the write-ahead log.
    QVERIFY(QFileInfo(t.path() + QStringLiteral("-wal")).size() > 0);
    t.db().checkpoint();
    // The log is cut to zero bytes and not merely copied into the database; a log of unchanged
    // size would fail here.
    QCOMPARE(QFileInfo(t.path() + QStringLiteral("-wal")).size(), 0);
    QTemporaryDir copy;
    const QString alone = copy.filePath(QStringLiteral("qbpm.db"));
    // Copies the database without its log. The answer found in the copy, in the history and on the
    // question, must therefore have been in the one file.
    QVERIFY(QFile::copy(t.path(), alone));
    auto db = Database::openExisting(alone);
    QCOMPARE(rows(*db, Statement("SELECT ID,HANTEI FROM \"qbpm:qbrecord\"")), QStringLiteral("1,×"));
    QCOMPARE(rows(*db, Statement("SELECT HANTEI FROM qbpm")), QStringLiteral("×"));
}

void TestStorage::dailyBackupKeepsTheLastSeven()
{
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 0, QDate(2024, 5, 1));
    const QString first = backup::makeDaily(t.path(), QDate(2024, 5, 1));
    QCOMPARE(first, QDir(t.folder()).filePath(QStringLiteral("backups/qbpm-2024-05-01.db")));
    // An empty path means that the day already has its copy. It is not a failure: failures are
    // thrown as DbError.
    QCOMPARE(backup::makeDaily(t.path(), QDate(2024, 5, 1)), QString()); // once a day
    {
        // The copy is a whole database of its own, with the history at the moment it was made.
        QTemporaryDir restore;
        const QString restored = restore.filePath(QStringLiteral("qbpm.db"));
        // Opened from another folder, so that nothing the opening creates lands among the backups
        // counted at the end.
        QVERIFY(QFile::copy(first, restored));
        auto db = Database::openExisting(restored);
        QCOMPARE(rows(*db, Statement("SELECT ID,HANTEI,study_date FROM \"qbpm:qbrecord\"")),
                 QStringLiteral("1,○,2024-05-01"));
    }
    // With the copy of 1 May that makes nine days. Seven are kept, so 1 and 2 May go and the list
    // runs from 3 to 9 May, oldest first.
    for (int day = 2; day <= 9; ++day)
        QVERIFY(!backup::makeDaily(t.path(), QDate(2024, 5, day)).isEmpty());
    QStringList names;
    for (const QString &path : backup::existing(t.path()))
        names << QFileInfo(path).fileName();
    QCOMPARE(names.size(), backup::kKept);
    QCOMPARE(names.first(), QStringLiteral("qbpm-2024-05-03.db"));
    QCOMPARE(names.last(), QStringLiteral("qbpm-2024-05-09.db"));
    // Counts every file in the folder, while existing() lists the copies; equal numbers show that
    // nothing unfinished was left between them.
    QCOMPARE(QDir(backup::folderFor(t.path())).entryList(QDir::Files).size(), backup::kKept); // no part left
}

void TestStorage::backupThatCannotBeWrittenFailsAndLeavesTheDatabase()
{
    TempDb t;
    t.addQuestion(1);
    // A file where the backup folder should be.
    QFile blocker(backup::folderFor(t.path()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A backup that fails must throw, not return an empty path, which would look like "already
    // done today". The answer stored afterwards shows that the open database still works.
    QVERIFY_THROWS_EXCEPTION(DbError, backup::makeDaily(t.path(), QDate(2024, 5, 1)));
    t.answer(1, 0, QDate(2024, 5, 1));
    QCOMPARE(rows(t.db(), Statement("SELECT HANTEI FROM qbpm")), QStringLiteral("○"));
}

void TestStorage::backupRemovesPartsOfEveryDay_data()
{
    QTest::addColumn<bool>("todaysCopyThere");
    QTest::newRow("today's copy made now") << false;
    QTest::newRow("today's copy made before") << true;
}

void TestStorage::backupRemovesPartsOfEveryDay()
{
    QFETCH(bool, todaysCopyThere);
    TempDb t;
    t.addQuestion(1);
    const QDir folder(backup::folderFor(t.path()));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // A QVERIFY that fails in here leaves the lambda and not the test, though the test still
    // counts as failed. All files get the same bytes, so they differ by name alone.
    auto put = [&](const QString &name) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left behind");
    };
    // Copies cut off on three days, with the engine's journals; a good copy; the learner's own file.
    for (const char *name : {"qbpm-2024-04-20.db.part", "qbpm-2024-04-20.db.part-journal", "qbpm-2024-04-28.db.part",
                             "qbpm-2024-05-01.db.part", "qbpm-2024-05-01.db.part-journal", "qbpm-2024-04-29.db",
                             "notes.txt"})
        put(QString::fromLatin1(name));
    if (todaysCopyThere)
        QVERIFY(QFile::copy(t.path(), folder.filePath(QStringLiteral("qbpm-2024-05-01.db"))));

    // The result is empty exactly when today's copy was there before. The clean-up checked below
    // must happen in both cases, so it cannot depend on a copy being made.
    QCOMPARE(backup::makeDaily(t.path(), QDate(2024, 5, 1)).isEmpty(), todaysCopyThere);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
             (QStringList{"notes.txt", "qbpm-2024-04-29.db", "qbpm-2024-05-01.db"}));
}

void TestStorage::rotationNeverRemovesTheCopyJustMade_data()
{
    QTest::addColumn<QList<int>>("daysThere"); // days of May 2024 with a copy
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("kept");
    const QList<int> week{1, 2, 3, 4, 5, 6, 7};
    // Seven copies and a new one make eight, so the oldest, 1 May, goes.
    QTest::newRow("the next day") << week << QDate(2024, 5, 8)
                                  << QStringList{"05-02", "05-03", "05-04", "05-05", "05-06", "05-07", "05-08"};
    // The new copy of 20 April is the oldest by date, and dropping the oldest of all eight would
    // remove the one just made. The oldest of the others, 1 May, has to go instead.
    QTest::newRow("clock set behind every copy") << week << QDate(2024, 4, 20)
                                                 << QStringList{"04-20", "05-02", "05-03", "05-04", "05-05", "05-06", "05-07"};
    // The new copy fills the gap at 4 May and sorts into the middle, so neither "first" nor "last
    // in the list" can stand for "just made".
    QTest::newRow("clock set back into a gap") << QList<int>{1, 2, 3, 5, 6, 7, 8} << QDate(2024, 5, 4)
                                               << QStringList{"05-02", "05-03", "05-04", "05-05", "05-06", "05-07", "05-08"};
    // Two copies and a new one are three, below the limit of seven, so nothing is removed.
    QTest::newRow("fewer than seven") << QList<int>{5, 6} << QDate(2024, 5, 1)
                                      << QStringList{"05-01", "05-05", "05-06"};
}

void TestStorage::rotationNeverRemovesTheCopyJustMade()
{
    QFETCH(QList<int>, daysThere);
    QFETCH(QDate, today);
    QFETCH(QStringList, kept);
    TempDb t;
    t.addQuestion(1);
    // The starting copies come from makeDaily() itself. No case has more than seven of them, so no
    // rotation happens before the call under test.
    for (int day : daysThere)
        QVERIFY(!backup::makeDaily(t.path(), QDate(2024, 5, day)).isEmpty());
    const QString made = backup::makeDaily(t.path(), today);
    QVERIFY(QFileInfo::exists(made));
    QStringList days;
    // "qbpm-2024-05-02.db" loses its extension and its first ten characters, leaving "05-02". The
    // list is compared in the order existing() returns, so that order is tested as well.
    for (const QString &path : backup::existing(t.path()))
        days << QFileInfo(path).completeBaseName().mid(QStringLiteral("qbpm-2024-").size());
    QCOMPARE(days, kept);
}

void TestStorage::backupWithoutRoomWritesNothing()
{
    TempDb t;
    t.addQuestion(1);
    const qint64 fileBytes = QFileInfo(t.path()).size();
    {
        // Room for the running program, not for a copy besides.
        FakeFreeSpace fake(diskspace::kRunReserve + fileBytes / 2);
        try {
            backup::makeDaily(t.path(), QDate(2024, 5, 1));
            QFAIL("a copy made without room for it");
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::DiskFull);
        }
    }
    // Not even a partial file may remain. The list is empty too if the folder was never made, so
    // either behaviour passes.
    QCOMPARE(QDir(backup::folderFor(t.path())).entryList(QDir::Files | QDir::Hidden), QStringList());
    t.answer(1, 0, QDate(2024, 5, 1));
}

void TestStorage::backupOnItsOwnThreadLetsAnswersGoOn()
{
    TempDb t;
    // One transaction means one commit for 5200 inserts; with full sync a commit per row would
    // make the setup slow. The amount gives the copy some work, so that answers can overlap with
    // it.
    t.db().transaction([&] {
        for (int id = 1; id <= 200; ++id)
            t.addQuestion(id);
        for (int i = 0; i < 5000; ++i)
            t.addAnswer(1 + i % 200, i % 3 == 0, QDate(2024, 4, 1).addDays(i % 30));
    });
    const int before = t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt();

    backup::DailyJob job(t.path(), QDate(2024, 5, 1));
    QString made;
    std::optional<DbError> failure;
    bool finished = false;
    QThread *told = nullptr;
    // Passing this as the context makes Qt run the lambda in the test's thread, queued if the
    // signal comes from another one. The lambda writes to local variables by reference, so the
    // test must not return normally before the signal has arrived.
    connect(&job, &backup::DailyJob::finished, this, [&](const QString &path, const std::optional<DbError> &error) {
        made = path;
        failure = error;
        finished = true;
        told = QThread::currentThread();
    });
    job.start();
    // Answers are stored while the copy is made, none of them waiting for it.
    int answered = 0;
    // The second condition guarantees at least one answer even if the job ends before the loop is
    // reached, so the checks below are not empty.
    while (job.isRunning() || answered == 0) {
        t.answer(1 + answered % 200, 0, QDate(2024, 5, 1));
        ++answered;
    }
    // The loop above does not run the event loop, so a queued signal may still be waiting.
    // QTRY_VERIFY processes events until it has been delivered.
    QTRY_VERIFY(finished);
    QVERIFY2(!failure, failure ? qPrintable(failure->text()) : "");
    QCOMPARE(told, QThread::currentThread());
    QCOMPARE(made, QDir(backup::folderFor(t.path())).filePath(QStringLiteral("qbpm-2024-05-01.db")));
    // Each answer given during the copy is in the database, none lost or stored twice.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt(), before + answered);

    // Checked before the copy is opened, so that files an opening might create cannot be mistaken
    // for leftovers of the backup.
    QCOMPARE(QDir(backup::folderFor(t.path())).entryList(QDir::Files | QDir::Hidden),
             QStringList{"qbpm-2024-05-01.db"});
    // The copy is the history as it stood at some moment of the run: a whole, consistent database.
    auto copy = Database::openReader(made);
    const int copied = copy->scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt();
    // The exact number depends on timing. Fewer than before would mean lost history, more than
    // before + answered rows that were never stored.
    QVERIFY2(copied >= before && copied <= before + answered, qPrintable(QString::number(copied)));
    QCOMPARE(copy->scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TestStorage::queryDatasetCountsTheWholeResult()
{
    TempDb t;
    for (int id = 1; id <= 600; ++id) // more than the driver's 256-row fetch
        t.addQuestion(id);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    QSignalSpy resets(&q, &Dataset::resetDone);
    q.refresh(Statement("select * from QBPM order by id desc"));
    // One refresh sends one reset, so an attached view reloads once and not per fetched block.
    QCOMPARE(resets.size(), 1);
    // Qt's SQLite driver cannot report the size of a result, so a count taken from the first fetch
    // would stop short of 600.
    QCOMPARE(q.recordCount(), 600);
    QCOMPARE(q.position(), 0);
    QCOMPARE(q.field(schema::question::kId).toInt(), 600);
    QCOMPARE(q.field(schema::question::kExamName).toString(), QStringLiteral("2023年プロマネ1"));
    // prior() on the first row and next() on the last return false, which lets callers loop on the
    // result.
    QVERIFY(!q.prior());
    QVERIFY(q.last());
    QCOMPARE(q.position(), 599);
    QCOMPARE(q.text(schema::question::kId), QStringLiteral("1"));
    QVERIFY(!q.next());
    QVERIFY(q.first());
    int walked = 0;
    q.walk([&](int) { ++walked; });
    QCOMPARE(walked, 600);
    // A column the result lacks throws, whereas a known column of an empty result reads as null,
    // as the end of this test shows. A misspelt name thus cannot pass for missing data.
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(Column("nosuch")));

    q.refresh(Statement("select * from qbpm where id=:id").bind(":id", 7.0)); // a real id finds the integer
    QCOMPARE(q.recordCount(), 1);
    q.refresh(Statement("select * from qbpm where id<0"));
    QCOMPARE(q.recordCount(), 0);
    // Position -1 goes with an empty result; 0 would claim a current row that does not exist.
    QCOMPARE(q.position(), -1);
    QVERIFY(q.field(schema::question::kId).isNull());
}

void TestStorage::failedRefreshLeavesQueryClosedAndEmpty()
{
    TempDb t;
    t.addQuestion(1);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    // A good refresh with one row comes first, so the checks after the failure prove that old rows
    // are dropped and not merely that none were ever loaded.
    q.refresh(Statement("select * from qbpm"));
    QVERIFY(q.isOpen());
    try {
        // The apostrophe in it's ends the text early and leaves a syntax error, which is why
        // values belong in bind() and not in the statement.
        q.refresh(Statement("select * from qbpm where exam_name='it's'"));
        QFAIL("refresh of a broken statement succeeded");
    } catch (const DbError &e) {
        QVERIFY(!e.text().isEmpty());
    }
    QVERIFY(!q.isOpen());
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(q.position(), -1);

    QueryDataset closed(QStringLiteral("closed")); // no database
    QVERIFY_THROWS_EXCEPTION(DbError, closed.refresh(Statement("select 1")));
}

void TestStorage::tableDatasetAppendsAndCompletesByKey()
{
    TempDb t;
    for (int i = 0; i < 300; ++i)
        t.addRun(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 3600));
    TableDataset runs(schema::kRunTable);
    runs.setDatabase(&t.db());
    runs.open();
    QCOMPARE(runs.recordCount(), 300);
    // Row 299 starts 299 hours after the first: 12 days and 11 hours, hence 13 January at 11:00.
    // It also shows that rows far down the table are read in stored order.
    QCOMPARE(runs.value(299, runs.columnIndex(schema::run::kStartDateTime)).toString(),
             QStringLiteral("2024-01-13 11:00:00"));

    QSignalSpy appended(&runs, &Dataset::rowsAppended);
    // append() returns the key of the new row and moves the cursor onto it. The caller keeps the
    // key to complete the row later.
    const qint64 key = runs.append({{schema::run::kStartDateTime, QStringLiteral("2024-05-01 09:00:00")}});
    QCOMPARE(appended.size(), 1);
    QCOMPARE(runs.recordCount(), 301);
    QCOMPARE(runs.position(), 300);

    runs.moveTo(3); // the grid's cursor elsewhere
    // complete() finds its row by key and not by the cursor, so a run is ended correctly even if
    // the learner has clicked elsewhere in the grid. Row 3, under the cursor, must stay without a
    // time.
    runs.complete(key, {{schema::run::kStudySec, 30}});
    QCOMPARE(runs.value(300, runs.columnIndex(schema::run::kStudySec)).toInt(), 30);
    QVERIFY(runs.value(3, runs.columnIndex(schema::run::kStudySec)).isNull());
    // Reads through SQL, since the value seen above could come from the dataset's own memory
    // without having been stored.
    QCOMPARE(t.db().scalar(Statement("select count(*) from \"qbpm:gcount\" where study_sec=30")).toInt(), 1);
    // A key without a row throws; an UPDATE that matches nothing would otherwise pass silently and
    // the time would be lost.
    QVERIFY_THROWS_EXCEPTION(DbError, runs.complete(key + 100, {{schema::run::kStudySec, 1}}));
}

// A table whose rowids have gaps (made by other means than this program): every row is still found in
// stored order, also on a page that spans a gap, and an append continues after the last row.
void TestStorage::tableDatasetReadsAcrossRowidGaps()
{
    TempDb t;
    // 305 rowids in three blocks: 1 to 3, 10 and 11, 500 to 799. Row number and rowid soon part,
    // for example row 3 is rowid 10 and row 5 is rowid 500, so arithmetic on the row number cannot
    // find them.
    QList<qint64> rowids{1, 2, 3, 10, 11};
    for (qint64 r = 500; r < 800; ++r)
        rowids << r;
    // STUDY_SEC holds the row's index, so a value read back tells at once which row was really
    // fetched.
    for (int i = 0; i < rowids.size(); ++i)
        t.db().exec(Statement("INSERT INTO \"qbpm:gcount\" (rowid,STUDY_SEC) VALUES (:r,:i)")
                        .bind(":r", rowids[i])
                        .bind(":i", i));
    TableDataset runs(schema::kRunTable);
    runs.setDatabase(&t.db());
    runs.open();
    QCOMPARE(runs.recordCount(), rowids.size());
    const int sec = runs.columnIndex(schema::run::kStudySec);
    for (int row = 0; row < rowids.size(); ++row) {
        QCOMPARE(runs.value(row, sec).toInt(), row);
        QCOMPARE(runs.rowidAt(row), rowids[row]);
        QCOMPARE(runs.rowOf(rowids[row]), row);
    }
    // Covers the places before the first rowid, inside both gaps next to their edges, and just
    // after the last. A near match must not be taken for the row.
    for (qint64 gap : {0, 4, 9, 12, 499, 800})
        QCOMPARE(runs.rowOf(gap), -1);
    QCOMPARE(runs.rowidAt(-1), -1);
    QCOMPARE(runs.rowidAt(rowids.size()), -1);

    // The highest rowid is 799, so the new row gets 800, which was a missing key a moment ago, and
    // becomes row 305. A dataset that remembered the earlier miss would fail here.
    const qint64 key = runs.append({{schema::run::kStudySec, 1000}});
    QCOMPARE(key, 800);
    QCOMPARE(runs.recordCount(), rowids.size() + 1);
    QCOMPARE(runs.rowOf(key), rowids.size());
    QCOMPARE(runs.value(rowids.size(), sec).toInt(), 1000);

    TableDataset empty(schema::kAnswerTable);
    empty.setDatabase(&t.db());
    empty.open();
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.position(), -1);
    // The first row of an empty table gets key 1, with no last row to continue from.
    QCOMPARE(empty.append({{schema::answer::kId, 1}}), 1);
    QCOMPARE(empty.recordCount(), 1);
    QCOMPARE(empty.value(0, empty.columnIndex(schema::answer::kId)).toInt(), 1);
}

// A file of the first version, with a bank, answers, marks and runs, is brought up to date in place when
// it is opened: the indexes arrive and nothing the learner stored changes.
void TestStorage::upgradeAddsIndexesAndKeepsTheLearnersData()
{
    TempDb t;
    history(t);
    // Sets the marks directly, so that the columns of qbpm the learner's work fills are not null
    // when contents are compared.
    t.db().exec(Statement("UPDATE qbpm SET HANTEI='×',CKMARK='◆',study_date='2024-05-01' WHERE ID=1"));
    const QString kIndexes = QStringLiteral("SELECT group_concat(name,',') FROM (SELECT name FROM sqlite_master "
                                            "WHERE type='index' AND name LIKE 'qbpm%' ORDER BY name)");
    const QString current = t.db().scalar(Statement(kIndexes)).toString();
    // All three tables in full, the two without a key of their own in the comparison with their
    // rowid, so that a rebuilt table with renumbered rows would show as a change.
    auto everything = [&] {
        return rows(t.db(), Statement("SELECT * FROM qbpm ORDER BY ID")) + u'#'
            + rows(t.db(), Statement("SELECT rowid,* FROM \"qbpm:qbrecord\" ORDER BY rowid")) + u'#'
            + rows(t.db(), Statement("SELECT rowid,* FROM \"qbpm:gcount\" ORDER BY rowid"));
    };
    const QString stored = everything();
    // Back to the first version: only the history's own index.
    QSqlQuery names = t.db().exec(Statement("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='qbpm'"));
    QStringList drops;
    // The names are collected first and the query is finished before any drop, because SQLite
    // refuses to drop an index while a SELECT on the same connection is still active.
    while (names.next())
        drops << names.value(0).toString();
    names.finish();
    for (const QString &name : drops)
        t.db().exec(Statement(QStringLiteral("DROP INDEX \"%1\"").arg(name)));
    // The version number decides what the next opening upgrades. The settings table stays in place
    // here, so the upgrade must also work when it finds that table already there.
    t.db().exec(Statement("PRAGMA user_version=1"));
    // Guards the test itself: if the drops had no effect, the comparison after reopening would
    // prove nothing.
    QVERIFY(t.db().scalar(Statement(kIndexes)).toString() != current);

    t.close();
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement(kIndexes)).toString(), current);
    QCOMPARE(everything(), stored);
    // integrity_check also compares indexes with their tables, so an index that was created but
    // lacks entries would be reported.
    QCOMPARE(t.db().scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TestStorage::modelFollowsDataset()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    QueryDataset q(QStringLiteral("q"), {schema::question::kId, schema::question::kKeyword});
    q.setDatabase(&t.db());
    DatasetModel all(q);
    DatasetModel some(q, {{schema::question::kKeyword, QStringLiteral("キーワード")}});
    // The tester listens to the model's signals and checks it at each change, so a reset or insert
    // announced wrongly fails even where no line below looks.
    QAbstractItemModelTester tester1(&all, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester tester2(&some, QAbstractItemModelTester::FailureReportingMode::QtTest);
    q.refresh(Statement("select * from qbpm"));
    QCOMPARE(all.rowCount(), 2);
    // Without a column list the model shows what the result returns, not just the two declared
    // columns; with a list, as in some, its columns are numbered by that list.
    QCOMPARE(all.columnCount(), q.columnCount());
    QCOMPARE(all.columnOf(schema::question::kKeyword), q.columnIndex(schema::question::kKeyword));
    QCOMPARE(some.data(some.index(1, 0)).toString(), QStringLiteral("WBS"));
    q.refresh(Statement("select * from qbpm where id=2"));
    QCOMPARE(all.rowCount(), 1);

    TableDataset runs(schema::kRunTable, schema::runColumns());
    runs.setDatabase(&t.db());
    // Made before the table is opened, so the model has to follow both the opening and the append
    // that comes after it.
    DatasetModel runModel(runs);
    QAbstractItemModelTester tester3(&runModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    runs.open();
    runs.append({{schema::run::kStartDateTime, QStringLiteral("x")}});
    QCOMPARE(runModel.rowCount(), 1);
}

// A statement that does not return a column its dataset declares (dropped, or misspelt in the statement)
// fails the first time it runs, naming the column; the dataset is then closed and its grid shows no row,
// never a row with a blank column.
void TestStorage::declaredColumnMissingFromTheResultFails_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("missing"); // empty: the statement returns every declared column
    QTest::newRow("all there") << "select ID,EXAM_NAME,KEYWORD from qbpm" << "";
    // Names are matched ignoring case, as SQLite does, so a statement may spell its columns either
    // way.
    QTest::newRow("other case") << "select id,exam_name,keyword from qbpm" << "";
    QTest::newRow("every column") << "select * from qbpm" << "";
    QTest::newRow("dropped") << "select ID,EXAM_NAME from qbpm" << "KEYWORD";
    // KEYWORDS contains KEYWORD but is another name; a match by beginning would let this pass.
    QTest::newRow("misspelt alias") << "select ID,EXAM_NAME,KEYWORD AS KEYWORDS from qbpm" << "KEYWORD";
    QTest::newRow("renamed") << "select ID,EXAM_NAME AS exam,KEYWORD from qbpm" << "EXAM_NAME";
}

void TestStorage::declaredColumnMissingFromTheResultFails()
{
    QFETCH(QString, sql);
    QFETCH(QString, missing);
    using namespace schema::question;
    TempDb t;
    t.addQuestion(1);
    QueryDataset q(QStringLiteral("qryFixture"), {kId, kExamName, kKeyword});
    q.setDatabase(&t.db());
    // The grid shows two of the three declared columns. EXAM_NAME is not among them, yet the row
    // "renamed" must still fail: the declaration counts, not what is displayed.
    DatasetModel grid(q, {{kId, QStringLiteral("ID")}, {kKeyword, QStringLiteral("キーワード")}});
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Fills the grid first, so that a failed refresh has something to clear.
    q.refresh(Statement("select ID,EXAM_NAME,KEYWORD from qbpm"));
    QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("WBS"));
    try {
        q.refresh(Statement(sql));
        QVERIFY2(missing.isEmpty(), "a result without a declared column was taken");
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("WBS"));
        QCOMPARE(q.text(kKeyword), QStringLiteral("WBS"));
    } catch (const DbError &e) {
        // Reached for a complete statement too if it throws by mistake; an empty missing then
        // makes this a failure that shows the error text.
        QVERIFY2(!missing.isEmpty(), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("qryFixture")) && e.text().contains(u'\'' + missing + u'\''),
                 qPrintable(e.text()));
        QVERIFY(!q.isOpen());
        QCOMPARE(grid.rowCount(), 0);
        // A declared column of a closed dataset gives index -1 and a null field without throwing,
        // unlike an undeclared one, which throws even then.
        QCOMPARE(q.columnIndex(kKeyword), -1);
        QVERIFY(q.field(kKeyword).isNull());
    }
}

// A grid column, a field read or a stored field that its dataset does not declare is refused when the grid
// is made or the field is read, before any row is shown, whether or not the dataset is open.
void TestStorage::gridRefusesAColumnItsDatasetDoesNotDeclare_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("before the table is read") << false;
    QTest::newRow("table read") << true;
}

void TestStorage::gridRefusesAColumnItsDatasetDoesNotDeclare()
{
    QFETCH(bool, open);
    TempDb t;
    TableDataset runs(schema::kRunTable, schema::runColumns());
    runs.setDatabase(&t.db());
    if (open)
        runs.open();
    const Column misspelt("STUDY_SECS");
    // A real column, but of the answer table: a name that exists elsewhere in the schema is
    // refused just like a misspelt one.
    const Column otherTable = schema::answer::kAnsTime;
    for (const Column &column : {misspelt, otherTable}) {
        try {
            // A valid column stands first, so the check has to go through the whole list.
            DatasetModel grid(runs, {{schema::run::kStudyDate, QStringLiteral("日")}, {column, QStringLiteral("x")}});
            QFAIL("a grid took a column its dataset does not declare");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(column.name()), qPrintable(e.text()));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, runs.columnIndex(column));
        QVERIFY_THROWS_EXCEPTION(DbError, runs.field(column));
        // The refused append must leave nothing behind, which the record count after the loop
        // confirms for the opened table.
        QVERIFY_THROWS_EXCEPTION(DbError, runs.append({{column, 1}}));
    }
    QCOMPARE(runs.recordCount(), 0);
    // The declared ones bind, and a table without one of them is refused when it is read.
    DatasetModel grid(runs, {{schema::run::kStudySec, QStringLiteral("秒")}});
    QCOMPARE(grid.columnCount(), 1);
    // The declaration is held against the real table when it is read, so constructing the dataset
    // succeeds and open() is what throws.
    TableDataset wrongTable(schema::kRunTable, schema::answerColumns());
    wrongTable.setDatabase(&t.db());
    QVERIFY_THROWS_EXCEPTION(DbError, wrongTable.open());
    QCOMPARE(wrongTable.recordCount(), 0);
}

void TestStorage::transactionIsAllOrNothing()
{
    TempDb t;
    t.addQuestion(1);
    try {
        t.db().transaction([&] {
            // This update succeeds on its own, and the insert after it fails for want of the
            // table. The mark being null at the end proves that the update was rolled back and not
            // just never run.
            t.db().exec(Statement("update qbpm set hantei='○' where id=1"));
            t.db().exec(Statement("insert into nosuch values (1)"));
        });
        QFAIL("no error");
    } catch (const DbError &) {
    }
    QVERIFY(t.db().scalar(Statement("select hantei from qbpm where id=1")).isNull());
}

void TestStorage::timeTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");
    // showTime() gives an empty text for a date-time: it takes a text that is a time alone and
    // does not cut one out of a longer text.
    QTest::newRow("date-time") << "2024-05-01 13:45:10" << "2024/05/01" << "2024/05/01 13:45:10" << "";
    QTest::newRow("time") << "01:02:03" << "" << "" << "01:02:03";
    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("date alone") << "2024-05-01" << "2024/05/01" << "2024/05/01" << "";
    // 30 February makes the whole text unusable, although its time is valid.
    QTest::newRow("no such day") << "2024-02-30 10:00:00" << "" << "" << "";
    // Hour 24 is out of range, but the day before it is good, so showDateTime() falls back to the
    // date instead of showing nothing.
    QTest::newRow("no such hour") << "2024-05-01 24:00:00" << "2024/05/01" << "2024/05/01" << "";
    // A one-digit hour is accepted and shown with two digits.
    QTest::newRow("one-digit hour") << "1:02:03" << "" << "" << "01:02:03";
}

void TestStorage::timeTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, date);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    QCOMPARE(timetext::showDate(stored), date);
    QCOMPARE(timetext::showDateTime(stored), dateTime);
    QCOMPARE(timetext::showTime(stored), time);
    // 1 minute and 45 seconds are 105 s; the other way, 3723 s are 1 hour, 2 minutes and 3
    // seconds. Both are independent of the row and simply repeat with each.
    QCOMPARE(timetext::readTimeSeconds(QStringLiteral("00:01:45")), 105);
    QCOMPARE(timetext::storeTime(3723), QStringLiteral("01:02:03"));
}

// A file from before the exam date is brought up to date where it lies: answers, marks and runs stay,
// and the exam date starts at its default.
void TestStorage::upgradeKeepsTheLearnersData()
{
    const int version = 2;
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 1, QDate(2024, 4, 30));
    t.addRun(tokyo(2024, 4, 30, 9), tokyo(2024, 4, 30, 10));
    // The settings table is what a file at version 2 lacks. It has to go along with the version
    // stamp, or reopening would find the table and its value already there.
    t.db().exec(Statement("DROP TABLE settings"));
    t.db().exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(version)));
    t.close();
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement("select HANTEI from qbpm where ID=1")).toString(), QStringLiteral("×"));
    QCOMPARE(t.db().scalar(Statement("select count(*) from \"qbpm:qbrecord\"")).toInt(), 1);
    QCOMPARE(t.db().scalar(Statement("select count(*) from \"qbpm:gcount\"")).toInt(), 1);
    QCOMPARE(examDate(t.db()), QDate(2024, 10, 13));
    setExamDate(t.db(), QDate(2025, 4, 20));
    // The date set here differs from the default, so an upgrade that ran again and wrote the
    // default anew would be noticed.
    t.close();
    t.reopen(); // a second opening upgrades nothing and keeps the date
    QCOMPARE(examDate(t.db()), QDate(2025, 4, 20));
}

void TestStorage::examDateIsKeptInTheDatabase()
{
    TempDb t;
    QCOMPARE(examDate(t.db()), QDate(2024, 10, 13));
    setExamDate(t.db(), QDate(2025, 4, 20));
    setExamDate(t.db(), QDate(2025, 10, 12)); // set again: one value, the latest
    QCOMPARE(examDate(t.db()), QDate(2025, 10, 12));
    // Setting twice must replace the value; a second row would leave open which one is read.
    QCOMPARE(t.db().scalar(Statement("select count(*) from settings")).toInt(), 1);
    // A null QDate is refused with an exception and the stored date stays, so clearing the date by
    // passing an empty one is not possible.
    QVERIFY_THROWS_EXCEPTION(DbError, setExamDate(t.db(), QDate()));
    QCOMPARE(examDate(t.db()), QDate(2025, 10, 12));
}

void TestStorage::nextExamDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("next");
    // A day not yet passed, today included, is returned as it is. A passed one keeps its month and
    // day and moves to the first year in which it is not before today.
    QTest::newRow("ahead this year") << QDate(2024, 5, 1) << QDate(2024, 10, 13) << QDate(2024, 10, 13);
    QTest::newRow("today") << QDate(2024, 10, 13) << QDate(2024, 10, 13) << QDate(2024, 10, 13);
    QTest::newRow("passed yesterday") << QDate(2024, 10, 14) << QDate(2024, 10, 13) << QDate(2025, 10, 13);
    // Moving to the current year is not enough here: 2026-10-13 lies before 2026-12-31, so the
    // result is 2027. In the next row the same day is still ahead on 1 March and 2026 will do.
    QTest::newRow("two years ago, later in the year")
        << QDate(2026, 12, 31) << QDate(2024, 10, 13) << QDate(2027, 10, 13);
    QTest::newRow("two years ago, earlier in the year")
        << QDate(2026, 3, 1) << QDate(2024, 10, 13) << QDate(2026, 10, 13);
    // 2025 has no 29 February, so the day becomes the 28th and does not slip into March.
    QTest::newRow("29 February, common year") << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2025, 2, 28);
    // 19 April 2025 would be nearer, but a day still ahead is the learner's own choice and is not
    // pulled forward.
    QTest::newRow("a later day is kept") << QDate(2024, 5, 1) << QDate(2026, 4, 19) << QDate(2026, 4, 19);
}

void TestStorage::nextExamDay()
{
    QFETCH(QDate, today);
    QFETCH(QDate, day);
    QFETCH(QDate, next);
    // The namespace is needed: inside the class the name nextExamDay means this slot, which hides
    // the function under test.
    QCOMPARE(mirevo::nextExamDay(today, day), next);
}

// Starts with a QCoreApplication and no GUI, which is enough for SQL, item models and queued
// signals, so the tests need no display. The .moc file has to be included below because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
