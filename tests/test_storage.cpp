// Storage: the schema, the connection rules, the datasets and the SQL semantics every statement of the
// program relies on, each on a real SQLite file.
#include "fixtures.h"

#include "core/runlog/runlog.h"
#include "core/settings/settings.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "ui/widgets/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Runs each rule against a database file of its own: a test builds a TempDb or a temporary folder,
// fills it through the fixture helpers, acts through Database, the datasets, the models or the
// backup functions, and then reads the result back with plain SQL. Most SQL results are flattened
// to one text by a helper so that a whole result compares in one line. Refusals are expected as
// DbError, often with its DbFault checked too. No state is shared between tests, so their order
// does not matter. Tests of upgrades and persistence close and reopen the same file, because that
// is when version and connection settings are applied.
Q_DECLARE_METATYPE(mirevo::DbFault)

using namespace mirevo;
using namespace mirevo::test;

namespace {

// All rows of a statement as "a,b|c,d"; reals printed with up to 6 significant digits.
QString rows(Database &db, const Statement &statement)
{
    // The cells are taken as the engine returns them, so the order of the result is part of the
    // text; a statement without ORDER BY compares reliably only when it gives one row or its order
    // is otherwise settled.
    QSqlQuery query = db.exec(statement);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
            // Null is written as a word to keep it apart from an empty text, which gives an empty
            // cell. A result without rows gives an empty string.
            if (v.isNull())
                cells << QStringLiteral("null");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 6);
            else
                cells << v.toString();
        }
        // Values are not escaped, so a cell holding a comma or a bar cannot be told from two cells
        // or two rows.
        out << cells.join(u',');
    }
    return out.join(u'|');
}

// A history of one question answered three times (one wrong) on 2024-05-01, and one question answered
// once, wrongly, on 2024-04-30; run rows of 60 s and 30 s on one day and one run that never ended.
void history(TempDb &t)
{
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(2, QStringLiteral("2008年プロマネ"), 5, 9);
    t.addQuestion(3);
    // The second argument counts as a miss: 0 is a right answer and 1 a wrong one, so question 1
    // ends with sum(mis)=1 over three rows. These calls add history only and leave HANTEI in qbpm
    // null, which the null comparisons in the SQL table depend on.
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(1, 1, QDate(2024, 5, 1));
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(2, 1, QDate(2024, 4, 30));
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(9, 0)), QDateTime(QDate(2024, 5, 1), QTime(9, 1)));
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 30)));
    // Without an end time the run has no STUDY_SEC, which gives the statements a null to leave
    // out.
    t.addRun(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
}

} // namespace

// QtTest finds tests through the private slots, so a new test must be declared here to run. A slot
// ending in _data is no test itself: it fills the table for the slot of the same name, which then
// runs once for each row.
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
    void refusesWhatIsNotOurDatabase_data();
    void refusesWhatIsNotOurDatabase();

    void refusedFileKeepsEveryByte_data();
    void refusedFileKeepsEveryByte();
    void lockHeldByAnotherProgramIsReportedAsLocked();
    void fullDiskIsReportedAsFull();
    void writeProtectedDatabaseOpensReadOnly_data();
    void writeProtectedDatabaseOpensReadOnly();
    void checkpointLeavesEverythingInTheOneFile();
    void dailyBackupKeepsTheLastSeven();
    void backupThatCannotBeWrittenFailsAndLeavesTheDatabase();
    void queryDatasetCountsTheWholeResult();
    void failedRefreshLeavesQueryClosedAndEmpty();
    void tableDatasetAppendsAndCompletesByKey();
    void tableDatasetReadsAcrossRowidGaps();
    void upgradeAddsIndexesAndKeepsTheLearnersData();
    void modelFollowsDataset();

    void transactionIsAllOrNothing();
    void timeTexts_data();
    void timeTexts();
};

void TestStorage::semantics_data()
{
    // Each row is a statement and its whole result in the a,b|c,d form. The expected values are
    // worked out from the history fixture, so changing an answer, a run or a question there means
    // working them out again.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("table name QBPM") << "select count(*) from QBPM" << "3";
    QTest::newRow("table name qbpm") << "select count(*) from qbpm" << "3";
    // The first two cells are the results of IS NULL, 1 for true, and the third is the id itself,
    // so the three ones do not all mean the same thing.
    QTest::newRow("column names ignore case") << "select HANTEI is null, hantei is null, Id from qbpm where ID=1"
                                               << "1,1,1";
    QTest::newRow("colon table names") << "select count(*) from \"QBPM:QBRECORD\"" << "4";
    // Unrounded rate of one question: 1 wrong of 3 is 66.666..., not 100 (real-valued division).
    QTest::newRow("real-valued rate")
        << "SELECT id,count(id) as ansa,(count(id)-sum(mis)) as coa,sum(mis) as misa,"
           "(1-sum(mis)*1.0/count(id))*100 as corate FROM \"qbpm:qbrecord\" group by id order by corate,id"
        << "2,1,0,1,0|1,3,2,1,66.6667";
    // Question 1 gives round(66.67)=67 and question 2 gives (1-1*1.0/1)*100=0; the rounding comes
    // last, after the real-valued division.
    QTest::newRow("rounded rate") << "SELECT id,cast(round((1-sum(mis)*1.0/count(id))*100) as integer) "
                                     "FROM \"qbpm:qbrecord\" group by id"
                                  << "1,67|2,0";
    QTest::newRow("groups ascend, last is the latest day")
        << "SELECT study_date,count(id) FROM \"qbpm:qbrecord\" group by study_date" << "2024-04-30,1|2024-05-01,3";
    // The two finished runs sum to 60+30=90 seconds, and 90*1.0/60 is 1.5, where integer division
    // would give 1. Without the WHERE clause the unfinished run would add a group with a null
    // total.
    QTest::newRow("studymin with a fraction, unfinished runs left out")
        << "SELECT study_date,sum(study_sec)*1.0/60 as studymin FROM \"qbpm:gcount\" "
           "where study_sec is not null group by study_date"
        << "2024-05-01,1.5";
    // Both = and <> against a null give null, not true, so questions without a HANTEI fall out of
    // both counts; only IS NULL finds them.
    QTest::newRow("null is never equal to a text")
        << "select (select count(*) from qbpm where hantei='○'),(select count(*) from qbpm where hantei<>'○'),"
           "(select count(*) from qbpm where hantei is null)"
        << "0,0,3";
    // A Julian day begins at noon, so midnight ends in .5 and the cast drops that half from both
    // sides: 2460370-2460369 is 1, with the leap day counted.
    QTest::newRow("day numbers across a month end")
        << "select cast(julianday('2024-03-01') as integer)-cast(julianday('2024-02-29') as integer)" << "1";
    QTest::newRow("day numbers across a year end")
        << "select cast(julianday('2024-01-01') as integer)-cast(julianday('2023-12-31') as integer)" << "1";
    QTest::newRow("yesterday across a year end")
        << "select count(*) from (select '2023-12-31' as d) where cast(julianday(d) as integer)="
           "cast(julianday('2024-01-01') as integer)-1"
        << "1";
    QTest::newRow("null date gives a null day number") << "select cast(julianday(null) as integer)" << "null";
    QTest::newRow("limit with fewer rows gives them all") << "select count(*) from (select id from qbpm "
                                                             "order by random() limit 25)"
                                                          << "3";
    // The stored name is 2023年プロマネ1, so the text without its last character must not match; =
    // compares the full text, not a prefix.
    QTest::newRow("whole-text equality")
        << "select count(*) from qbpm where exam_name='2023年プロマネ'" << "0";
    QTest::newRow("LIKE finds the text anywhere") << "select id from qbpm where quest_state like '%2の問%'" << "2";
    // Both questions have one wrong answer, so both reach sum(mis)>=1, while question 3 has no
    // history and is left out.
    QTest::newRow("IN subquery with HAVING")
        << "select id from qbpm where id in (select id from \"qbpm:qbrecord\" group by id having sum(mis)>=1) "
           "order by id"
        << "1|2";
}

// The history is built anew for each row, so no statement sees what another one did.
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
    // 00:30 on 1 May in Tokyo is 15:30 UTC on 30 April, so the two dates differ at this instant. A
    // query using the UTC day would count the single answer of 30 April instead of the three of 1
    // May.
    const FixedClock clock(tokyo(2024, 5, 1, 0, 30));
    QCOMPARE(clock.today(), QDate(2024, 5, 1));
    QCOMPARE(clock.now().toUTC().date(), QDate(2024, 4, 30));
    const Statement answeredToday =
        Statement("select count(*) from \"qbpm:qbrecord\" where study_date=:today")
            .bind(":today", timetext::storeDate(clock.today()));
    QCOMPARE(rows(t.db(), answeredToday), QStringLiteral("3"));
}

void TestStorage::randomOrderDiffersBetweenRuns()
{
    TempDb t;
    for (int id = 1; id <= 40; ++id)
        t.addQuestion(id);
    // The limit of 100 is above the 40 questions, so both draws hold the same ids and can differ
    // only in order.
    const Statement draw("select id from (select id,random() as key from qbpm order by key limit 100)");
    const QString first = rows(t.db(), draw);
    QCOMPARE(first.split(u'|').size(), 40);
    // Two independent orders of 40 ids agree by chance about once in 40!, so equal texts mean that
    // the order was not drawn anew.
    QVERIFY(first != rows(t.db(), draw));
}

void TestStorage::createsSchemaWithWalAndFullSync()
{
    TempDb t;
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(t.db().scalar(Statement("PRAGMA synchronous")).toInt(), 2); // FULL
    QSqlQuery q = t.db().exec(Statement("select * from \"qbpm:qbrecord\""));
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
        fields << q.record().fieldName(i);
    // Comparing the lists checks the names, their spelling and their order in the created table.
    QCOMPARE(fields, schema::answerFields());
    t.close();
    t.reopen();
    // SQLite keeps the WAL mode in the file, but synchronous belongs to the connection and has to
    // be set at each opening; a value set only when the file is created would be lost here.
    QCOMPARE(t.db().scalar(Statement("PRAGMA synchronous")).toInt(), 2);
}

void TestStorage::refusesWhatIsNotOurDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("見つかりません");
    QTest::newRow("not a database") << QByteArray(4096, 'x') << QStringLiteral("データベースファイルではありません");
    // The word sqlite is a marker, not file content: the test then builds a real SQLite database
    // that has other tables.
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
        // The handle must be let go before the connection is removed, since Qt warns of a
        // connection still in use otherwise. The query above was a temporary and is already gone.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    try {
        // The call must throw; QFAIL is reached only if the file was accepted.
        Database::openExisting(path);
        QFAIL("opened");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(expectedText, Qt::CaseInsensitive), qPrintable(e.text()));
    }
    // Never an empty database in the learner's folder.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

// The kind names the file to build and the fault the reason expected for refusing it. Zero bytes
// needs its own row because SQLite itself takes an empty file for a new, empty database and
// reports no error.
void TestStorage::refusedFileKeepsEveryByte_data()
{
    QTest::addColumn<QString>("kind");
    // The column holds the enum value itself through its meta type, so a refusal is checked by its
    // reason and not by its wording.
    QTest::addColumn<DbFault>("fault");
    QTest::newRow("zero bytes") << QStringLiteral("zero bytes") << DbFault::NotDatabase;
    QTest::newRow("random bytes") << QStringLiteral("random bytes") << DbFault::NotDatabase;
    QTest::newRow("truncated copy") << QStringLiteral("truncated copy") << DbFault::Damaged;
    QTest::newRow("foreign schema") << QStringLiteral("foreign schema") << DbFault::Foreign;
    QTest::newRow("other columns") << QStringLiteral("other columns") << DbFault::Foreign;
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
    // The snapshot takes in the whole folder, so a journal or log file left beside the database
    // shows up as well as a changed byte in it.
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
    // The lock stays for the life of this object. It is declared after the database, so it is
    // destroyed first and released before the database goes.
    WriteLock other(t.path());
    try {
        // The write has to fail with the error passed on to the caller; a transaction that
        // swallowed it would leave the learner believing that the answer was stored.
        t.db().transaction([&] { t.addAnswer(1, 0, QDate(2024, 5, 1)); });
        QFAIL("stored under another program's lock");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::Locked);
        QVERIFY2(e.text().contains(QStringLiteral("locked")), qPrintable(e.text()));
    }
}

void TestStorage::fullDiskIsReportedAsFull()
{
    TempDb t;
    // The engine's own "disk full": no page beyond those the file has now.
    const int pages = t.db().scalar(Statement("PRAGMA page_count")).toInt();
    // The limit belongs to this connection and leaves the disk alone. The first questions may
    // still fit into free space on existing pages, so the loop goes on until one needs a new page.
    t.db().exec(Statement(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
    try {
        for (int id = 1; id <= 1000; ++id)
            t.addQuestion(id);
        QFAIL("no page limit met");
    } catch (const DbError &e) {
        QCOMPARE(e.fault(), DbFault::DiskFull);
    }
}

void TestStorage::writeProtectedDatabaseOpensReadOnly_data()
{
    QTest::addColumn<bool>("folder");
    // The two rows differ in what is blocked: with a read-only folder the file's own permissions
    // stay as they were, but no file, such as a write-ahead log, can be created beside it.
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestStorage::writeProtectedDatabaseOpensReadOnly()
{
    QFETCH(bool, folder);
    TempDb t;
    t.addQuestion(1);
    // The connection is closed before the permissions change, so that the reopening below has to
    // find out by itself that it cannot write.
    t.close();
    const QString target = folder ? t.folder() : t.path();
    const auto permissions = QFile::permissions(target);
    // Qt keeps the owner and the current user as separate flags, so both are cleared along with
    // group and others.
    QFile::setPermissions(target, permissions & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                                                  | QFile::WriteUser));
    // Taken after the permissions are changed and before the reopening, so the comparison covers
    // the opening, the read, the refused write, the checkpoint and the closing.
    const auto before = folderBytes(t.folder());
    {
        t.reopen();
        // Opening does not fail here, unlike for a file that is refused: the learner's data stays
        // readable and only the writes are turned down.
        QVERIFY(t.db().readOnly());
        QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 1);
        try {
            t.db().transaction([&] { t.addAnswer(1, 0, QDate(2024, 5, 1)); });
            QFAIL("stored into a write-protected database");
        } catch (const DbError &e) {
            QCOMPARE(e.fault(), DbFault::ReadOnly);
        }
        // On a read-only database a checkpoint must return quietly; an exception here would escape
        // and fail the test.
        t.db().checkpoint();
        t.close();
    }
    // The write permission has to come back before the test ends, or the temporary folder may not
    // be removable.
    QFile::setPermissions(target, permissions);
    const auto after = folderBytes(t.folder());
    // The names are compared first, so that an added or missing file is reported apart from a
    // change in content.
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
    // Size 0 means that the log was cut back as well as copied into the main file.
    QCOMPARE(QFileInfo(t.path() + QStringLiteral("-wal")).size(), 0);
    QTemporaryDir copy;
    const QString alone = copy.filePath(QStringLiteral("qbpm.db"));
    // Only the main file is copied, without its log, so an answer still held in the log would be
    // missing from the copy.
    QVERIFY(QFile::copy(t.path(), alone));
    auto db = Database::openExisting(alone);
    // A miss of 1 passed to answer() is stored as × both in the history and on the question, so
    // both tables are checked.
    QCOMPARE(rows(*db, Statement("SELECT ID,HANTEI FROM \"qbpm:qbrecord\"")), QStringLiteral("1,×"));
    QCOMPARE(rows(*db, Statement("SELECT HANTEI FROM qbpm")), QStringLiteral("×"));
}

void TestStorage::dailyBackupKeepsTheLastSeven()
{
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 0, QDate(2024, 5, 1));
    const QString first = backup::makeDaily(t.db(), QDate(2024, 5, 1));
    QCOMPARE(first, QDir(t.folder()).filePath(QStringLiteral("backups/qbpm-2024-05-01.db")));
    // A second call for the same day makes nothing and returns an empty path, which callers must
    // tell apart from a failure; a failure throws.
    QCOMPARE(backup::makeDaily(t.db(), QDate(2024, 5, 1)), QString()); // once a day
    {
        // The copy is a whole database of its own, with the history at the moment it was made.
        QTemporaryDir restore;
        const QString restored = restore.filePath(QStringLiteral("qbpm.db"));
        // The backup is copied away before it is opened, since opening a database can add files
        // beside it and the folder's files are counted below.
        QVERIFY(QFile::copy(first, restored));
        auto db = Database::openExisting(restored);
        QCOMPARE(rows(*db, Statement("SELECT ID,HANTEI,study_date FROM \"qbpm:qbrecord\"")),
                 QStringLiteral("1,○,2024-05-01"));
    }
    // With 1 May this makes nine backups. Seven are kept, so 1 and 2 May are removed and 3 to 9
    // May remain, listed oldest first.
    for (int day = 2; day <= 9; ++day)
        QVERIFY(!backup::makeDaily(t.db(), QDate(2024, 5, day)).isEmpty());
    QStringList names;
    for (const QString &path : backup::existing(t.path()))
        names << QFileInfo(path).fileName();
    QCOMPARE(names.size(), backup::kKept);
    QCOMPARE(names.first(), QStringLiteral("qbpm-2024-05-03.db"));
    QCOMPARE(names.last(), QStringLiteral("qbpm-2024-05-09.db"));
    // The folder is counted directly, not through existing(), so a leftover file under another
    // name would be noticed too.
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
    // A backup that cannot be made is an error to the caller, not an empty path; the answer stored
    // afterwards shows that the database connection is still usable.
    QVERIFY_THROWS_EXCEPTION(DbError, backup::makeDaily(t.db(), QDate(2024, 5, 1)));
    t.answer(1, 0, QDate(2024, 5, 1));
    QCOMPARE(rows(t.db(), Statement("SELECT HANTEI FROM qbpm")), QStringLiteral("○"));
}

void TestStorage::queryDatasetCountsTheWholeResult()
{
    TempDb t;
    for (int id = 1; id <= 600; ++id) // more than the driver's 256-row fetch
        t.addQuestion(id);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    // One refresh must give one reset, so that views rebuild once per result.
    QSignalSpy resets(&q, &Dataset::resetDone);
    q.refresh(Statement("select * from QBPM order by id desc"));
    QCOMPARE(resets.size(), 1);
    QCOMPARE(q.recordCount(), 600);
    QCOMPARE(q.position(), 0);
    // The ids descend, so position 0 holds id 600 and position 599 holds id 1. Field names are
    // found whatever their case.
    QCOMPARE(q.field(QStringLiteral("id")).toInt(), 600);
    QCOMPARE(q.field(QStringLiteral("Exam_Name")).toString(), QStringLiteral("2023年プロマネ1"));
    QVERIFY(!q.prior());
    QVERIFY(q.last());
    QCOMPARE(q.position(), 599);
    QCOMPARE(q.text(QStringLiteral("ID")), QStringLiteral("1"));
    QVERIFY(!q.next());
    QVERIFY(q.first());
    int walked = 0;
    q.walk([&](int) { ++walked; });
    QCOMPARE(walked, 600);
    // An unknown field name throws even on an open result, whereas a known field in an empty
    // result, checked at the end, gives null.
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("nosuch")));

    q.refresh(Statement("select * from qbpm where id=:id").bind(":id", 7.0)); // a real id finds the integer
    QCOMPARE(q.recordCount(), 1);
    q.refresh(Statement("select * from qbpm where id<0"));
    QCOMPARE(q.recordCount(), 0);
    // An empty result is still open but has no current row, and position -1 stands for that.
    QCOMPARE(q.position(), -1);
    QVERIFY(q.field(QStringLiteral("id")).isNull());
}

void TestStorage::failedRefreshLeavesQueryClosedAndEmpty()
{
    TempDb t;
    t.addQuestion(1);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    // A good result is loaded first, so that the failure has something to clear; stale rows must
    // not pass for the result of the failed statement.
    q.refresh(Statement("select * from qbpm"));
    QVERIFY(q.isOpen());
    try {
        // The quote in it's ends the text early, which makes the rest a syntax error.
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
    // Row 299 starts 299 hours after midnight on 1 January: 12 days and 11 hours later, so 13
    // January at 11:00.
    QCOMPARE(runs.value(299, runs.columnIndex(QStringLiteral("start_date_time"))).toString(),
             QStringLiteral("2024-01-13 11:00:00"));

    QSignalSpy appended(&runs, &Dataset::rowsAppended);
    // The result is the rowid of the new row, which stays valid as a key when the cursor moves;
    // the cursor itself goes to the new row, 300.
    const qint64 key = runs.append({{QStringLiteral("START_DATE_TIME"), QStringLiteral("2024-05-01 09:00:00")}});
    QCOMPARE(appended.size(), 1);
    QCOMPARE(runs.recordCount(), 301);
    QCOMPARE(runs.position(), 300);

    runs.moveTo(3); // the grid's cursor elsewhere
    // The row is found by its key and not by the cursor, so ending a run cannot write into the row
    // that the grid happens to show. Row 3 staying null proves it.
    runs.complete(key, {{QStringLiteral("study_sec"), 30}});
    QCOMPARE(runs.value(300, runs.columnIndex(QStringLiteral("STUDY_SEC"))).toInt(), 30);
    QVERIFY(runs.value(3, runs.columnIndex(QStringLiteral("STUDY_SEC"))).isNull());
    QCOMPARE(t.db().scalar(Statement("select count(*) from \"qbpm:gcount\" where study_sec=30")).toInt(), 1);
    // An UPDATE that matches no row is no error to SQLite, so an unknown key has to be noticed by
    // the dataset itself.
    QVERIFY_THROWS_EXCEPTION(DbError, runs.complete(key + 100, {{QStringLiteral("study_sec"), 1}}));
}

// A table whose rowids have gaps (made by other means than this program): every row is still found in
// stored order, also on a page that spans a gap, and an append continues after the last row.
void TestStorage::tableDatasetReadsAcrossRowidGaps()
{
    TempDb t;
    QList<qint64> rowids{1, 2, 3, 10, 11};
    for (qint64 r = 500; r < 800; ++r)
        rowids << r;
    // STUDY_SEC holds the row's own position, so each value read later tells which row it came
    // from.
    for (int i = 0; i < rowids.size(); ++i)
        t.db().exec(Statement("INSERT INTO \"qbpm:gcount\" (rowid,STUDY_SEC) VALUES (:r,:i)")
                        .bind(":r", rowids[i])
                        .bind(":i", i));
    TableDataset runs(schema::kRunTable);
    runs.setDatabase(&t.db());
    runs.open();
    QCOMPARE(runs.recordCount(), rowids.size());
    const int sec = runs.columnIndex(QStringLiteral("STUDY_SEC"));
    // Positions count rows and not rowids: rowid 10 is row 3, rowid 500 is row 5 and rowid 799 is
    // row 304, the last of 305. The lookups in both directions must agree for each row.
    for (int row = 0; row < rowids.size(); ++row) {
        QCOMPARE(runs.value(row, sec).toInt(), row);
        QCOMPARE(runs.rowidAt(row), rowids[row]);
        QCOMPARE(runs.rowOf(rowids[row]), row);
    }
    // These rowids lie before the first row, at both ends of each gap, and after the last row.
    // None is stored, so the lookup must say so rather than give a neighbouring row.
    for (qint64 gap : {0, 4, 9, 12, 499, 800})
        QCOMPARE(runs.rowOf(gap), -1);
    QCOMPARE(runs.rowidAt(-1), -1);
    QCOMPARE(runs.rowidAt(rowids.size()), -1);

    const qint64 key = runs.append({{QStringLiteral("STUDY_SEC"), 1000}});
    // SQLite gives a new row the highest rowid plus one, so 799 is followed by 800 and the gaps
    // are not filled.
    QCOMPARE(key, 800);
    QCOMPARE(runs.recordCount(), rowids.size() + 1);
    QCOMPARE(runs.rowOf(key), rowids.size());
    QCOMPARE(runs.value(rowids.size(), sec).toInt(), 1000);

    // An empty table is the edge case: there is no last row to continue from, and the first rowid
    // given is 1.
    TableDataset empty(schema::kAnswerTable);
    empty.setDatabase(&t.db());
    empty.open();
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.position(), -1);
    QCOMPARE(empty.append({{QStringLiteral("ID"), 1}}), 1);
    QCOMPARE(empty.recordCount(), 1);
    QCOMPARE(empty.value(0, empty.columnIndex(QStringLiteral("ID"))).toInt(), 1);
}

// A file of the first version, with a bank, answers, marks and runs, is brought up to date in place when
// it is opened: the indexes arrive and nothing the learner stored changes.
void TestStorage::upgradeAddsIndexesAndKeepsTheLearnersData()
{
    TempDb t;
    history(t);
    t.db().exec(Statement("UPDATE qbpm SET HANTEI='×',CKMARK='◆',study_date='2024-05-01' WHERE ID=1"));
    // The names are sorted in the inner query so that two lists of the same indexes give the same
    // text.
    const QString kIndexes = QStringLiteral("SELECT group_concat(name,',') FROM (SELECT name FROM sqlite_master "
                                            "WHERE type='index' AND name LIKE 'qbpm%' ORDER BY name)");
    const QString current = t.db().scalar(Statement(kIndexes)).toString();
    // Rowids are part of the dump for the history and the runs, so a table rebuilt with the same
    // values but new rowids would count as changed.
    auto everything = [&] {
        return rows(t.db(), Statement("SELECT * FROM qbpm ORDER BY ID")) + u'#'
            + rows(t.db(), Statement("SELECT rowid,* FROM \"qbpm:qbrecord\" ORDER BY rowid")) + u'#'
            + rows(t.db(), Statement("SELECT rowid,* FROM \"qbpm:gcount\" ORDER BY rowid"));
    };
    const QString stored = everything();
    // Back to the first version: only the history's own index.
    QSqlQuery names = t.db().exec(Statement("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='qbpm'"));
    QStringList drops;
    while (names.next())
        drops << names.value(0).toString();
    // The read has to be finished before the drops, since SQLite refuses to drop an index while a
    // statement is still reading; this is also why the names are collected first.
    names.finish();
    for (const QString &name : drops)
        t.db().exec(Statement(QStringLiteral("DROP INDEX \"%1\"").arg(name)));
    // The stored version decides which upgrades run at the next opening, so the file must claim
    // the first version as well as look like it.
    t.db().exec(Statement("PRAGMA user_version=1"));
    // Makes sure that indexes are really gone; otherwise the comparison after reopening would pass
    // without any upgrade.
    QVERIFY(t.db().scalar(Statement(kIndexes)).toString() != current);

    t.close();
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement(kIndexes)).toString(), current);
    QCOMPARE(everything(), stored);
    // SQLite's own check also compares the indexes with their tables, so an index with missing
    // entries would be found.
    QCOMPARE(t.db().scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TestStorage::modelFollowsDataset()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    DatasetModel all(q);
    // The second column names a field that the dataset lacks; the model must show it as empty
    // cells, although asking the dataset for such a field throws.
    DatasetModel some(q, {{QStringLiteral("keyword"), QStringLiteral("キーワード")}, {QStringLiteral("nosuch"), QStringLiteral("x")}});
    // The testers watch the models' signals from before the first refresh and turn a broken rule,
    // such as rows changing unannounced, into a test failure.
    QAbstractItemModelTester tester1(&all, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester tester2(&some, QAbstractItemModelTester::FailureReportingMode::QtTest);
    q.refresh(Statement("select * from qbpm"));
    QCOMPARE(all.rowCount(), 2);
    QCOMPARE(all.columnCount(), q.columnCount());
    QCOMPARE(some.data(some.index(1, 0)).toString(), QStringLiteral("WBS"));
    QVERIFY(some.data(some.index(1, 1)).toString().isEmpty());
    q.refresh(Statement("select * from qbpm where id=2"));
    QCOMPARE(all.rowCount(), 1);

    TableDataset runs(schema::kRunTable);
    runs.setDatabase(&t.db());
    DatasetModel runModel(runs);
    QAbstractItemModelTester tester3(&runModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    runs.open();
    // An append reaches the model as added rows and not as a reset, the other path that the tester
    // has to see. The text x is stored as it is: the dataset does not check that it is a date.
    runs.append({{QStringLiteral("start_date_time"), QStringLiteral("x")}});
    QCOMPARE(runModel.rowCount(), 1);
}

void TestStorage::transactionIsAllOrNothing()
{
    TempDb t;
    t.addQuestion(1);
    try {
        t.db().transaction([&] {
            // This update succeeds and the insert into an absent table then fails, so HANTEI reads
            // null afterwards only if the finished update was rolled back with it.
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
    QTest::newRow("date-time") << "2024-05-01 13:45:10" << "2024/05/01" << "2024/05/01 13:45:10" << "";
    QTest::newRow("time") << "01:02:03" << "" << "" << "01:02:03";
    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("date alone") << "2024-05-01" << "2024/05/01" << "2024/05/01" << "";
    QTest::newRow("no such day") << "2024-02-30 10:00:00" << "" << "" << "";
    // Hour 24 is rejected but the day is valid, so the date is still shown and the time dropped; a
    // day that does not exist, such as 30 February, leaves nothing to show.
    QTest::newRow("no such hour") << "2024-05-01 24:00:00" << "2024/05/01" << "2024/05/01" << "";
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
    QCOMPARE(timetext::readTimeSeconds(QStringLiteral("00:01:45")), 105);
    // 3723 seconds are 3600+120+3, one hour, two minutes and three seconds, with each part padded
    // to two digits; in the line above, 00:01:45 is 60+45=105.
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
    // Removing the table and setting the version back gives a file as it was before the exam date;
    // both are needed, because the version alone decides whether the upgrade runs.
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
    t.close();
    // Had the upgrade run again and written its default, the date set above would be back at
    // 2024-10-13.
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
    // The count covers the whole table, so setting the date twice must replace its row; a further
    // setting stored by default would change this number.
    QCOMPARE(t.db().scalar(Statement("select count(*) from settings")).toInt(), 1);
    // A null date is refused before it replaces anything, so the date stored last is still read
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(DbError, setExamDate(t.db(), QDate()));
    QCOMPARE(examDate(t.db()), QDate(2025, 10, 12));
}

// Runs the tests under a core application without a display; the item models checked here need no
// widgets. The moc output is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
