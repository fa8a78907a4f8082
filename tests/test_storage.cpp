// Storage: the schema, the connection rules, the datasets and the SQL semantics every statement of the
// program relies on, each on a real SQLite file.
#include "fixtures.h"

#include "core/runlog/runlog.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "ui/widgets/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// All rows of a statement as "a,b|c,d"; reals printed with up to 6 significant digits.
QString rows(Database &db, const Statement &statement)
{
    QSqlQuery query = db.exec(statement);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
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
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(2, QStringLiteral("2008年プロマネ"), 5, 9);
    t.addQuestion(3);
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(1, 1, QDate(2024, 5, 1));
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    t.addAnswer(2, 1, QDate(2024, 4, 30));
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(9, 0)), QDateTime(QDate(2024, 5, 1), QTime(9, 1)));
    t.addRun(QDateTime(QDate(2024, 5, 1), QTime(10, 0)), QDateTime(QDate(2024, 5, 1), QTime(10, 0, 30)));
    t.addRun(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void semantics_data();
    void semantics();
    void localTodayComesFromTheClock();
    void randomOrderDiffersBetweenRuns();

    void createsSchemaWithWalAndFullSync();
    void refusesWhatIsNotOurDatabase_data();
    void refusesWhatIsNotOurDatabase();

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
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("table name QBPM") << "select count(*) from QBPM" << "3";
    QTest::newRow("table name qbpm") << "select count(*) from qbpm" << "3";
    QTest::newRow("column names ignore case") << "select HANTEI is null, hantei is null, Id from qbpm where ID=1"
                                               << "1,1,1";
    QTest::newRow("colon table names") << "select count(*) from \"QBPM:QBRECORD\"" << "4";
    // Unrounded rate of one question: 1 wrong of 3 is 66.666..., not 100 (real-valued division).
    QTest::newRow("real-valued rate")
        << "SELECT id,count(id) as ansa,(count(id)-sum(mis)) as coa,sum(mis) as misa,"
           "(1-sum(mis)*1.0/count(id))*100 as corate FROM \"qbpm:qbrecord\" group by id order by corate,id"
        << "2,1,0,1,0|1,3,2,1,66.6667";
    QTest::newRow("rounded rate") << "SELECT id,cast(round((1-sum(mis)*1.0/count(id))*100) as integer) "
                                     "FROM \"qbpm:qbrecord\" group by id"
                                  << "1,67|2,0";
    QTest::newRow("groups ascend, last is the latest day")
        << "SELECT study_date,count(id) FROM \"qbpm:qbrecord\" group by study_date" << "2024-04-30,1|2024-05-01,3";
    QTest::newRow("studymin with a fraction, unfinished runs left out")
        << "SELECT study_date,sum(study_sec)*1.0/60 as studymin FROM \"qbpm:gcount\" "
           "where study_sec is not null group by study_date"
        << "2024-05-01,1.5";
    QTest::newRow("null is never equal to a text")
        << "select (select count(*) from qbpm where hantei='○'),(select count(*) from qbpm where hantei<>'○'),"
           "(select count(*) from qbpm where hantei is null)"
        << "0,0,3";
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
    QTest::newRow("whole-text equality")
        << "select count(*) from qbpm where exam_name='2023年プロマネ'" << "0";
    QTest::newRow("LIKE finds the text anywhere") << "select id from qbpm where quest_state like '%2の問%'" << "2";
    QTest::newRow("IN subquery with HAVING")
        << "select id from qbpm where id in (select id from \"qbpm:qbrecord\" group by id having sum(mis)>=1) "
           "order by id"
        << "1|2";
}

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
    QCOMPARE(rows(t.db(), answeredToday), QStringLiteral("3"));
}

void TestStorage::randomOrderDiffersBetweenRuns()
{
    TempDb t;
    for (int id = 1; id <= 40; ++id)
        t.addQuestion(id);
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
    QSqlQuery q = t.db().exec(Statement("select * from \"qbpm:qbrecord\""));
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
        fields << q.record().fieldName(i);
    QCOMPARE(fields, schema::answerFields());
    t.close();
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA synchronous")).toInt(), 2);
}

void TestStorage::refusesWhatIsNotOurDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("見つかりません");
    QTest::newRow("not a database") << QByteArray(4096, 'x') << QStringLiteral("not a database");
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
        QVERIFY2(e.text().contains(expectedText, Qt::CaseInsensitive), qPrintable(e.text()));
    }
    // Never an empty database in the learner's folder.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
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
    QCOMPARE(resets.size(), 1);
    QCOMPARE(q.recordCount(), 600);
    QCOMPARE(q.position(), 0);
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
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("nosuch")));

    q.refresh(Statement("select * from qbpm where id=:id").bind(":id", 7.0)); // a real id finds the integer
    QCOMPARE(q.recordCount(), 1);
    q.refresh(Statement("select * from qbpm where id<0"));
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(q.position(), -1);
    QVERIFY(q.field(QStringLiteral("id")).isNull());
}

void TestStorage::failedRefreshLeavesQueryClosedAndEmpty()
{
    TempDb t;
    t.addQuestion(1);
    QueryDataset q(QStringLiteral("q"));
    q.setDatabase(&t.db());
    q.refresh(Statement("select * from qbpm"));
    QVERIFY(q.isOpen());
    try {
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
    QCOMPARE(runs.value(299, runs.columnIndex(QStringLiteral("start_date_time"))).toString(),
             QStringLiteral("2024-01-13 11:00:00"));

    QSignalSpy appended(&runs, &Dataset::rowsAppended);
    const qint64 key = runs.append({{QStringLiteral("START_DATE_TIME"), QStringLiteral("2024-05-01 09:00:00")}});
    QCOMPARE(appended.size(), 1);
    QCOMPARE(runs.recordCount(), 301);
    QCOMPARE(runs.position(), 300);

    runs.moveTo(3); // the grid's cursor elsewhere
    runs.complete(key, {{QStringLiteral("study_sec"), 30}});
    QCOMPARE(runs.value(300, runs.columnIndex(QStringLiteral("STUDY_SEC"))).toInt(), 30);
    QVERIFY(runs.value(3, runs.columnIndex(QStringLiteral("STUDY_SEC"))).isNull());
    QCOMPARE(t.db().scalar(Statement("select count(*) from \"qbpm:gcount\" where study_sec=30")).toInt(), 1);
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
    for (int i = 0; i < rowids.size(); ++i)
        t.db().exec(Statement("INSERT INTO \"qbpm:gcount\" (rowid,STUDY_SEC) VALUES (:r,:i)")
                        .bind(":r", rowids[i])
                        .bind(":i", i));
    TableDataset runs(schema::kRunTable);
    runs.setDatabase(&t.db());
    runs.open();
    QCOMPARE(runs.recordCount(), rowids.size());
    const int sec = runs.columnIndex(QStringLiteral("STUDY_SEC"));
    for (int row = 0; row < rowids.size(); ++row) {
        QCOMPARE(runs.value(row, sec).toInt(), row);
        QCOMPARE(runs.rowidAt(row), rowids[row]);
        QCOMPARE(runs.rowOf(rowids[row]), row);
    }
    for (qint64 gap : {0, 4, 9, 12, 499, 800})
        QCOMPARE(runs.rowOf(gap), -1);
    QCOMPARE(runs.rowidAt(-1), -1);
    QCOMPARE(runs.rowidAt(rowids.size()), -1);

    const qint64 key = runs.append({{QStringLiteral("STUDY_SEC"), 1000}});
    QCOMPARE(key, 800);
    QCOMPARE(runs.recordCount(), rowids.size() + 1);
    QCOMPARE(runs.rowOf(key), rowids.size());
    QCOMPARE(runs.value(rowids.size(), sec).toInt(), 1000);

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
    const QString kIndexes = QStringLiteral("SELECT group_concat(name,',') FROM (SELECT name FROM sqlite_master "
                                            "WHERE type='index' AND name LIKE 'qbpm%' ORDER BY name)");
    const QString current = t.db().scalar(Statement(kIndexes)).toString();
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
    names.finish();
    for (const QString &name : drops)
        t.db().exec(Statement(QStringLiteral("DROP INDEX \"%1\"").arg(name)));
    t.db().exec(Statement("PRAGMA user_version=1"));
    QVERIFY(t.db().scalar(Statement(kIndexes)).toString() != current);

    t.close();
    t.reopen();
    QCOMPARE(t.db().scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    QCOMPARE(t.db().scalar(Statement(kIndexes)).toString(), current);
    QCOMPARE(everything(), stored);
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
    DatasetModel some(q, {{QStringLiteral("keyword"), QStringLiteral("キーワード")}, {QStringLiteral("nosuch"), QStringLiteral("x")}});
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
    runs.append({{QStringLiteral("start_date_time"), QStringLiteral("x")}});
    QCOMPARE(runModel.rowCount(), 1);
}

void TestStorage::transactionIsAllOrNothing()
{
    TempDb t;
    t.addQuestion(1);
    try {
        t.db().transaction([&] {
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
    QCOMPARE(timetext::storeTime(3723), QStringLiteral("01:02:03"));
}

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
