// Application shell: start-up and shut-down of the real window on a fixed clock, the run log page,
// the menu header and the help page.
#include "fixtures.h"

#include "ui/help/helppage.h"
#include "core/answer/answer.h"
#include "core/runlog/runlog.h"
#include "core/settings/displayscale.h"
#include "core/settings/settings.h"
#include "ui/runlog/runlogpage.h"
#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"

#include "core/storage/numbertext.h"
#include "ui/widgets/barvaluelabels.h"

#include <QBarCategoryAxis>
#include <QDir>
#include <QFile>
#include <optional>
#include <QDateEdit>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTableView>
#include <QSqlQuery>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Line edits are searched before labels, through all levels below root. A name that matches
// neither aborts the whole test program, so an empty result means that the control exists and
// shows nothing.
QString textOf(QWidget *root, const char *name)
{
    if (auto *edit = root->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return edit->text();
    if (auto *label = root->findChild<QLabel *>(QString::fromLatin1(name)))
        return label->text();
    qFatal("no control %s", name);
}

// The run log rows as "start|end|length|day|seconds".
QStringList runRows(Database &db)
{
    // Ordering by rowid gives the runs in the order they were added, as long as none is deleted. A
    // NULL column becomes an empty text, so a run without an end reads as its start followed by
    // four bars.
    QSqlQuery q = db.exec(Statement("select START_DATE_TIME,END_DATE_TIME,STUDY_TIME,STUDY_DATE,STUDY_SEC "
                                    "from \"qbpm:gcount\" order by rowid"));
    QStringList out;
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString()}
                   .join(u'|');
    return out;
}

} // namespace

// Qt Test calls the private slots one after another. A slot ending in _data fills the table for
// the slot named before the suffix, which then runs once per row and reads its columns with
// QFETCH. Tests build their own database, clock and window, so none relies on what an earlier one
// left behind.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void countdownAndDateLine_data();
    void countdownAndDateLine();
    void firstRunShowsOneRunWithItsStartOnly();
    void shutDownCompletesThisRun_data();
    void shutDownCompletesThisRun();
    void gridCursorDoesNotChooseTheCompletedRow();
    void studyMinutesPerDay();
    void missingDatabaseShowsErrorAndOpensWindow();
    void startUpFaultSaysWhatToDo_data();
    void startUpFaultSaysWhatToDo();
    void startUpBringsTheLogIntoTheFile();
    void startUpMakesTheDailyBackup();
    void failedBackupWarnsAndStartUpGoesOn();
    void nearlyFullDiskOpensReadOnlyWithOneMessage();
    void startUpStepFailsOnItsOwn();
    void windowHasItsPagesAndHeader();
    void homePageLinkTurnsPurple();
    void examDateMovesTheCountdown_data();
    void examDateMovesTheCountdown();
    void examDateSetFromTheCountdownMenu();
    void chartValueText_data();
    void chartValueText();
    void chartValueLabelsStayInsideAndApart();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void smallScreenScrollsTheUnchangedPages();
    void helpExplainsEveryPageAndKey();
    void firstStepsShowUntilTheFirstAnswer();
    void displayScaleIsKeptForTheNextStart();
    void firstStartScaleFitsTheScreen_data();
    void firstStartScaleFitsTheScreen();
    void numberedLabelNamesAreUnique();
};

void TestApp::countdownAndDateLine_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("line");
    // From 1 May to 13 October there are 30+30+31+31+30+13 = 165 days. The count reaches 0 on the
    // exam day and goes on below zero afterwards instead of stopping.
    QTest::newRow("spring") << QDate(2024, 5, 1) << "165" << "2024年5月1日(水曜日)";
    QTest::newRow("exam day") << QDate(2024, 10, 13) << "0" << "2024年10月13日(日曜日)";
    QTest::newRow("day after") << QDate(2024, 10, 14) << "-1" << "2024年10月14日(月曜日)";
}

void TestApp::countdownAndDateLine()
{
    QFETCH(QDate, today);
    QFETCH(QString, days);
    QFETCH(QString, line);
    TempDb t;
    // The window opens the file by its path, so the test's own connection is closed first.
    t.close();
    // Just after midnight in Japan: the local day counts, not the UTC one.
    FixedClock clock(QDateTime(today, QTime(0, 30), QTimeZone("Asia/Tokyo")));
    // The log has to exist before the window, because start-up messages already appear while the
    // constructor runs.
    MessageLog log;
    TForm1 window(t.path(), clock);
    QCOMPARE(log.texts, QStringList());
    QCOMPARE(textOf(&window, "edtRemainderday"), days);
    QCOMPARE(textOf(&window, "Label44"), line);
}

void TestApp::firstRunShowsOneRunWithItsStartOnly()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9, 0, 0));
    MessageLog log;
    TForm1 window(t.path(), clock);
    // The database starts without runs, so the 1 is the row that this very window has just added.
    QCOMPARE(textOf(&window, "edtStartRC"), QStringLiteral("1"));
    QCOMPARE(textOf(&window, "edtAllRC"), QStringLiteral("2"));
    QCOMPARE(textOf(&window, "edtRC"), QStringLiteral("2")); // the study page's set: every question
    QCOMPARE(textOf(&window, "edtAnsRC"), QStringLiteral("0"));
    QCOMPARE(textOf(&window, "edtPointAllRC"), QStringLiteral("2"));

    auto *grid = window.findChild<QTableView *>(QStringLiteral("dbgProgSDateTime"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 1);
    // The grid shows the start with slashes, while the table stores it with dashes, as the
    // expected rows of shutDownCompletesThisRun show. End and length stay empty until shut-down
    // fills them in.
    QCOMPARE(grid->model()->data(grid->model()->index(0, 0)).toString(), QStringLiteral("2024/05/01 09:00:00"));
    QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), QString());
    QCOMPARE(grid->model()->data(grid->model()->index(0, 2)).toString(), QString());
    QCOMPARE(grid->currentIndex().row(), 0);

    // The chart is drawn when its page is shown.
    window.show();
    window.PageControl1()->setCurrentWidget(window.page<RunLogPage>());
    auto *chart = window.findChild<QChartView *>(QStringLiteral("DBChart3"));
    auto *bars = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
    QVERIFY(bars);
    // The one run has no end yet and so no study time to draw: the bar set is there, but without
    // values.
    QCOMPARE(bars->barSets().value(0)->count(), 0);
    QCOMPARE(log.texts, QStringList());
}

void TestApp::shutDownCompletesThisRun_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("row");
    // 1:02:03 is 3600+120+3 = 3723 seconds. In the next row 10 seconds before midnight and 20
    // after it make 30, booked on the day the run ended. The last row lasts 24 hours and 5
    // seconds, of which the 5 seconds are kept.
    QTest::newRow("1:02:03") << tokyo(2024, 5, 1, 9, 0, 0) << tokyo(2024, 5, 1, 10, 2, 3)
                             << "2024-05-01 09:00:00|2024-05-01 10:02:03|01:02:03|2024-05-01|3723";
    QTest::newRow("over midnight counts on the second day")
        << tokyo(2024, 12, 31, 23, 59, 50) << tokyo(2025, 1, 1, 0, 0, 20)
        << "2024-12-31 23:59:50|2025-01-01 00:00:20|00:00:30|2025-01-01|30";
    QTest::newRow("whole days are not counted") << tokyo(2024, 5, 1, 9, 0, 0) << tokyo(2024, 5, 2, 9, 0, 5)
                                                << "2024-05-01 09:00:00|2024-05-02 09:00:05|00:00:05|2024-05-02|5";
}

void TestApp::shutDownCompletesThisRun()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, row);
    TempDb t;
    t.close();
    FixedClock clock(start);
    MessageLog log;
    {
        // The inner block destroys the window before the file is reopened, so the row is read
        // after shut-down has finished with it.
        TForm1 window(t.path(), clock);
        // The clock moves while the window is open. The start was taken in the constructor, and
        // the end is taken from the new time at shut-down.
        clock.set(end);
        window.close();
    }
    t.reopen();
    QCOMPARE(runRows(t.db()), QStringList{row});
    QCOMPARE(log.texts, QStringList());
}

void TestApp::gridCursorDoesNotChooseTheCompletedRow()
{
    TempDb t;
    t.addRun(tokyo(2024, 4, 1, 9), tokyo(2024, 4, 1, 10));
    // Without a second time the run has a start and no end, like one whose program was killed. It
    // is the row the cursor will be put on, so completing the row under the cursor would fill in
    // the wrong run.
    t.addRun(tokyo(2024, 4, 2, 9));
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    MessageLog log;
    {
        TForm1 window(t.path(), clock);
        // Two earlier runs and this one.
        QCOMPARE(textOf(&window, "edtStartRC"), QStringLiteral("3"));
        auto *grid = window.findChild<QTableView *>(QStringLiteral("dbgProgSDateTime"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        // Positions count from 0, so 1 is the unfinished run of 2 April. This proves that the
        // click really moved the table's cursor; otherwise the checks after reopening would show
        // nothing.
        QCOMPARE(window.session().tblProgSCount().position(), 1);
        // 60,000 milliseconds, which gives the 00:01:00 and 60 seconds expected below. close() is
        // not called here: the row has to be completed when the window is destroyed as well.
        clock.advance(60'000);
    }
    t.reopen();
    const QStringList rows = runRows(t.db());
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[1].endsWith(QStringLiteral("||||"))); // the run that never ended stays so
    QCOMPARE(rows[2], QStringLiteral("2024-05-01 09:00:00|2024-05-01 09:01:00|00:01:00|2024-05-01|60"));
}

void TestApp::studyMinutesPerDay()
{
    TempDb t;
    t.addRun(tokyo(2024, 4, 1, 9), tokyo(2024, 4, 1, 9, 30));  // 1800 s
    t.addRun(tokyo(2024, 4, 1, 13), tokyo(2024, 4, 1, 13, 15)); // 900 s, same day
    t.addRun(tokyo(2024, 4, 2, 23, 59), tokyo(2024, 4, 3, 0, 0, 30)); // ends on the 3rd: 90 s
    t.addRun(tokyo(2024, 4, 4, 9));                                    // never ended: no bar
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    TForm1 window(t.path(), clock);
    // Four runs added above and the window's own.
    QCOMPARE(textOf(&window, "edtStartRC"), QStringLiteral("5"));
    auto *chart = window.findChild<QChartView *>(QStringLiteral("DBChart3"));
    QVERIFY(chart->chart()->series().isEmpty()); // not drawn before its page is shown
    window.show();
    window.PageControl1()->setCurrentWidget(window.page<RunLogPage>());
    auto *bars = qobject_cast<QBarSeries *>(chart->chart()->series().value(0));
    QBarSet *set = bars->barSets().value(0);
    // Minutes are summed by the day a run ended: (1800+900)/60 = 45 for 1 April and 90/60 = 1.5
    // for 3 April. Neither the run of 4 April nor the window's own has an end, so neither adds a
    // bar.
    QCOMPARE(set->count(), 2);
    QCOMPARE(set->at(0), 45.0);
    QCOMPARE(set->at(1), 1.5);
    auto *days = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
    QCOMPARE(days->categories(), (QStringList{QStringLiteral("2024/04/01"), QStringLiteral("2024/04/03")}));
}

void TestApp::missingDatabaseShowsErrorAndOpensWindow()
{
    QTemporaryDir dir;
    // The folder exists but the file does not, so the failure is the missing database and not an
    // unreachable path.
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    {
        TForm1 window(path, clock);
        window.show();
        QCOMPARE(log.criticals().size(), 1);
        QVERIFY(log.criticals()[0].contains(QStringLiteral("見つかりません")));
        QCOMPARE(window.PageControl1()->count(), 14);
        // The displays stay empty rather than showing 0, which would read as a database without
        // questions.
        QCOMPARE(textOf(&window, "edtAllRC"), QString());
        QCOMPARE(textOf(&window, "edtRemainderday"), QString());
        window.close();
    }
    QCOMPARE(log.texts.size(), 1); // shut-down has nothing to complete and says nothing
    // SQLite creates a missing file by default when it opens one. A new empty database here would
    // hide the real problem at the next start.
    QVERIFY(!QFile::exists(path));
}

void TestApp::startUpFaultSaysWhatToDo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("firstLine");
    // The kind is handed to writeFaultyFile as it stands, except for the last two rows, which the
    // test sets up on the intact file. Some faults share a message: both sorts of non-database
    // bytes, and both sorts of unfamiliar tables.
    QTest::newRow("zero bytes") << QStringLiteral("zero bytes") << QStringLiteral("はデータベースではありません");
    QTest::newRow("random bytes") << QStringLiteral("random bytes") << QStringLiteral("はデータベースではありません");
    QTest::newRow("truncated copy") << QStringLiteral("truncated copy") << QStringLiteral("が壊れています");
    QTest::newRow("foreign schema") << QStringLiteral("foreign schema") << QStringLiteral("は別のプログラムのデータベースです");
    QTest::newRow("other columns") << QStringLiteral("other columns") << QStringLiteral("は別のプログラムのデータベースです");
    QTest::newRow("newer version") << QStringLiteral("newer version") << QStringLiteral("新しい版の Mirevo で作られています");
    QTest::newRow("locked") << QStringLiteral("locked") << QStringLiteral("を別のプログラムが使っています");
    QTest::newRow("read-only copy") << QStringLiteral("read-only copy") << QStringLiteral("は読み取り専用です");
}

// Each fault a learner may meet at start-up: one message whose first line names the file, says what
// happened in Japanese and what to do; the window opens all the same.
void TestApp::startUpFaultSaysWhatToDo()
{
    QFETCH(QString, kind);
    QFETCH(QString, firstLine);
    TempDb t;
    t.addQuestion(1);
    t.close();
    const QString path = t.path();
    // Declared outside the window's block, the lock is held from before the window opens until
    // after it has closed. In the other rows it stays empty and nothing is locked.
    std::optional<WriteLock> lock;
    const bool readOnly = kind == QLatin1String("read-only copy");
    // Taken before the read-only row changes them and put back at the end, so the temporary file
    // does not stay write-protected.
    const auto permissions = QFile::permissions(path);
    if (kind == QLatin1String("locked")) {
        lock.emplace(path);
    } else if (readOnly) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else {
        // The intact database is removed first, so the faulty file does not inherit anything from
        // it.
        QFile::remove(path);
        writeFaultyFile(path, kind);
    }
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    {
        TForm1 window(path, clock);
        window.show();
        QCOMPARE(log.texts.size(), 1);
        // A read-only file gets a warning, while a locked one is critical although its figures can
        // still be shown.
        QCOMPARE(log.icons[0], readOnly ? QMessageBox::Warning : QMessageBox::Critical);
        const QString line = log.firstLines()[0];
        QVERIFY2(line.contains(firstLine) && line.contains(path), qPrintable(line));
        QCOMPARE(window.PageControl1()->count(), 14);
        // A file that opens is shown, read-only or locked by another program (only writing waits for it);
        // a file that cannot be opened leaves the displays empty.
        const bool opens = readOnly || kind == QLatin1String("locked");
        QCOMPARE(textOf(&window, "edtAllRC"), opens ? QStringLiteral("1") : QString());
        window.close();
    }
    // Still the one message from start-up: closing a window whose run could not be recorded must
    // not add a second.
    QCOMPARE(log.texts.size(), 1);
    QFile::setPermissions(path, permissions);
}

void TestApp::startUpBringsTheLogIntoTheFile()
{
    // The files as a crash leaves them: the newest answer only in the write-ahead log.
    TempDb t;
    t.addQuestion(1);
    // The second argument marks the answer as wrong, which is why the copy is expected to hold ×
    // at the end.
    t.answer(1, 1, QDate(2024, 4, 30));
    QTemporaryDir crashed;
    const QString path = crashed.filePath(QStringLiteral("qbpm.db"));
    // The source database is still open on purpose. Closing its last connection would make SQLite
    // move the log into the main file and delete it, and there would be no crash state left to
    // copy.
    QVERIFY(QFile::copy(t.path(), path));
    QVERIFY(QFile::copy(t.path() + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    TForm1 window(path, clock);
    QCOMPARE(log.texts, QStringList());
    // Copying the one file now keeps that answer.
    QTemporaryDir copy;
    const QString alone = copy.filePath(QStringLiteral("qbpm.db"));
    // The window is still open at this point, so the answer must have reached the main file during
    // start-up and not at a clean close.
    QVERIFY(QFile::copy(path, alone));
    auto db = Database::openExisting(alone);
    QCOMPARE(db->scalar(Statement("SELECT HANTEI FROM \"qbpm:qbrecord\"")).toString(), QStringLiteral("×"));
}

void TestApp::startUpMakesTheDailyBackup()
{
    TempDb t;
    t.addQuestion(1);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    const QDir backups(t.folder() + QStringLiteral("/backups"));
    auto run = [&] {
        // Tells whether today's copy is still missing before the window is built. Only then can
        // the check after the constructor demand that it is not there yet; on the second run of a
        // day it already exists.
        const bool first = !backups.exists(QStringLiteral("qbpm-%1.db").arg(clock.today().toString(Qt::ISODate)));
        TForm1 window(t.path(), clock);
        // The copy is made once the window is painted.
        QVERIFY(!first || !backups.exists(QStringLiteral("qbpm-%1.db").arg(clock.today().toString(Qt::ISODate))));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The copy is made from the event loop some time after painting, so the check is repeated
        // until it succeeds or times out.
        QTRY_VERIFY(backups.exists(QStringLiteral("qbpm-%1.db").arg(clock.today().toString(Qt::ISODate))));
        window.close();
    };
    run();
    run(); // the day's copy is there: nothing is copied again
    // The lambda holds the clock by reference, so moving it to the next day makes the same lambda
    // look for a new file name.
    clock.set(tokyo(2024, 5, 2));
    run();
    QCOMPARE(log.texts, QStringList());
    // Three runs on two days leave two files.
    QCOMPARE(backups.entryList(QDir::Files),
             (QStringList{QStringLiteral("qbpm-2024-05-01.db"), QStringLiteral("qbpm-2024-05-02.db")}));
    // After a clean close the database is the one file (and its backups).
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files), QStringList{QStringLiteral("qbpm.db")});
}

void TestApp::failedBackupWarnsAndStartUpGoesOn()
{
    TempDb t;
    t.addQuestion(1);
    t.close();
    // An ordinary file with the folder's name makes it impossible to create the folder or to put a
    // copy in it.
    QFile blocker(t.folder() + QStringLiteral("/backups")); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    TForm1 window(t.path(), clock);
    window.show();
    // The backup is tried after the window is painted, so its warning arrives later than the
    // constructor's messages and has to be waited for.
    QTRY_COMPARE(log.warnings().size(), 1);
    QCOMPARE(log.texts.size(), 1);
    QVERIFY2(log.firstLines()[0].startsWith(QStringLiteral("今日のバックアップを作れませんでした")),
             qPrintable(log.firstLines()[0]));
    QCOMPARE(textOf(&window, "edtAllRC"), QStringLiteral("1"));
    // The run was still recorded: a failed backup does not turn the session into a read-only one.
    QCOMPARE(textOf(&window, "edtStartRC"), QStringLiteral("1"));
}

void TestApp::nearlyFullDiskOpensReadOnlyWithOneMessage()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 1, QDate(2024, 4, 30));
    t.close();
    // The folder's contents are taken after the test's connection is closed and before the window
    // opens, so any byte written by the window shows up in the comparison at the end.
    const auto before = folderBytes(t.folder());
    // The probe is made to report 28 KB free, so no disk has to be filled for this.
    FakeFreeSpace fake(28 * 1024);
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    {
        TForm1 window(t.path(), clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives work queued after painting, the backup above all, its chance to run and complain
        // before the messages are counted.
        QApplication::processEvents();
        QCOMPARE(log.texts.size(), 1);
        QCOMPARE(log.warnings().size(), 1);
        QVERIFY2(log.firstLines()[0].startsWith(QStringLiteral("ディスクの空き容量が不足しています。")),
                 qPrintable(log.firstLines()[0]));
        // The learner's figures are there to read.
        QCOMPARE(textOf(&window, "edtAllRC"), QStringLiteral("2"));
        QCOMPARE(window.session().tblAnsRecord().recordCount(), 1);
        window.close();
    }
    // Nothing was written: no run, no backup, no log.
    QCOMPARE(folderBytes(t.folder()), before);
}

void TestApp::startUpStepFailsOnItsOwn()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 0, QDate(2024, 4, 30));
    // The run log's row cannot be written, as on a disk that filled up after the file was opened.
    t.db().exec(Statement(QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON %1 "
                                         "BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END")
                              .arg(schema::kRunTable)));
    t.close();
    // Counts the calls of the fake probe, so the first can be answered differently from the rest.
    int asked = 0;
    const diskspace::Probe previous = diskspace::setProbe([&](const QString &) {
        // The first question gets 16 GiB, so the file opens for writing as usual; later ones get
        // 20 KB. Were the first answer low as well, the file would open read-only, as in the test
        // before, and the failing insert would not be reached.
        return ++asked == 1 ? qint64(1) << 34 : qint64(20 * 1024); // room when opened, none after
    });
    // A failed QCOMPARE returns from the function at once, and the guard restores the real probe
    // on that way out too. The window is declared after it and so is destroyed first, with the
    // fake probe still in place.
    auto restore = qScopeGuard([&] { diskspace::setProbe(previous); });
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    TForm1 window(t.path(), clock);
    QCOMPARE(log.criticals().size(), 1);
    QCOMPARE(log.texts.size(), 1);
    // The trigger's own text speaks of an I/O error; the learner is told about the lack of space
    // instead.
    QVERIFY2(log.firstLines()[0].contains(QStringLiteral("ディスクの空き容量が不足しています")), qPrintable(log.texts[0]));
    // Every other step was shown.
    QCOMPARE(textOf(&window, "edtAllRC"), QStringLiteral("2"));
    QCOMPARE(window.session().tblAnsRecord().recordCount(), 1);
    // The insert was refused, so the table is empty and not even this run is counted.
    QCOMPARE(textOf(&window, "edtStartRC"), QStringLiteral("0"));
}

void TestApp::windowHasItsPagesAndHeader()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    TForm1 window(t.path(), clock);
    QCOMPARE(window.windowTitle(), QStringLiteral("Mirevo 1.0"));
    // The window has not been shown, so it still has its design size. Showing it on a smaller
    // screen shrinks it, as smallScreenScrollsTheUnchangedPages checks.
    QCOMPARE(window.size(), QSize(1290, 960));
    // The order is that of the tabs, not of the numbers in the names. Both lists are read with the
    // same index, so a page added or moved has to change in both.
    const QStringList names{"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet7",
                            "TabSheet9", "TabSheet8", "TabSheet10", "TabSheet5", "TabSheet6", "TabSheet11",
                            "TabSheet12", "TabSheet13", "TabSheet14"};
    const QStringList captions{"メニュー", "問題と解答", "選択問題一覧", "全解答履歴", "問題別正解率",
                               "中分類別正解率", "試験別・解答日別正解率", "ポイント", "起動履歴", "学習方法", "合格予測",
                               "復習", "模擬試験", "問題の編集"};
    QTabWidget *pages = window.PageControl1();
    QCOMPARE(pages->count(), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(pages->widget(i)->objectName(), names[i]);
        QCOMPARE(pages->tabText(i), captions[i]);
    }
    QCOMPARE(pages->currentIndex(), 0);
    // The first pair is spelled out so the element type of the braced list can be deduced; the
    // others are converted to it.
    for (const auto &[name, text] : {std::pair{"Label9", "全ての問題数"}, {"Label10", "選択問題数"},
                                     {"Label46", "今日は、"}, {"Label47", "です。　　試験まであと"},
                                     {"Label19", "日です。"}, {"Label48", "現在"},
                                     {"Label49", "回目のプログラム起動です。"}})
        QCOMPARE(textOf(&window, name), QString::fromUtf8(text));
}

void TestApp::homePageLinkTurnsPurple()
{
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(QString(), clock);
    HelpPage page(session);
    QTemporaryDir folder; // a portable copy: the manual beside the program
    QFile manual(folder.filePath(QStringLiteral("README.md")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    page.setProgramFolder(folder.path());
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link, in which case the plain path would differ from the one shown.
    const QString path = QFileInfo(manual.fileName()).canonicalFilePath();
    QUrl opened;
    page.setOpener([&](const QUrl &url) {
        opened = url;
        // The opener reports failure, and the link is still expected to turn purple: the colour
        // marks the click, not a viewer that opened.
        return false; // no viewer here
    });
    auto *link = page.findChild<QLabel *>(QStringLiteral("Label112"));
    QCOMPARE(link->text(), QDir::toNativeSeparators(path));
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(opened, QUrl::fromLocalFile(path));
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    // A copy of the program without the manual shows no link to nowhere; the help inside stays.
    page.setProgramFolder(QTemporaryDir().path());
    // The page itself is not shown in this test, so isVisible would be false in any case.
    // isVisibleTo asks whether the label would appear if the page were shown.
    QVERIFY(!link->isVisibleTo(&page));
    QVERIFY(page.findChild<QTextBrowser *>(QStringLiteral("txtHelp"))->toPlainText().contains(
        QStringLiteral("タイマーの時間は、[00:01:30]からオレンジ色に変わります。")));
}

// A first start shows the three steps on the menu, below its header, until the first answer.
void TestApp::firstStepsShowUntilTheFirstAnswer()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    MessageLog log;
    TForm1 window(t.path(), clock);
    window.show();
    auto *steps = window.findChild<QLabel *>(QStringLiteral("lblFirstSteps"));
    QVERIFY(steps && steps->isVisibleTo(&window));
    for (const char *step : {"問題を選ぶ", "問題と解答で解く", "結果を見る"})
        QVERIFY2(steps->text().contains(QString::fromUtf8(step)), step);
    // Above the menu's scrolled content, so a short screen shows it.
    QVERIFY(!window.pageScroller()->isAncestorOf(steps));
    StudySession &session = window.session();
    // The answer takes its question from the current row, so the selection has to be put on a row
    // first.
    session.qryQuestSelect().first();
    study::Answer answer = study::Answer::forCurrentRow(session.qryQuestSelect());
    answer.chosen = QStringLiteral("ア");
    answer.judgement = study::judge(answer.chosen, QStringLiteral("ア"));
    answer.at = clock.now();
    session.recordAnswer(answer);
    // The label reacts to the recorded answer at once, without a restart or a change of page.
    QVERIFY(!steps->isVisibleTo(&window));
    session.undoLastAnswer(); // nothing answered again: the steps come back
    QVERIFY(steps->isVisibleTo(&window));
    QCOMPARE(log.texts, QStringList());
}

static QString rectText(const QRect &r)
{
    // QRect(4, 30, 1016, 566) becomes "(4,30 1016×566)".
    return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The help inside the program names every page by its tab's caption, and every key.
void TestApp::helpExplainsEveryPageAndKey()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    TForm1 window(t.path(), clock);
    const QString help = window.findChild<QTextBrowser *>(QStringLiteral("txtHelp"))->toPlainText();
    QTabWidget *pages = window.PageControl1();
    // The captions come from the running window, so a tab that is renamed or added without a word
    // in the help fails here.
    for (int i = 0; i < pages->count(); ++i)
        QVERIFY2(help.contains(pages->tabText(i)), qPrintable(pages->tabText(i)));
    for (const char *key : {"Enter", "←", "→", "Ctrl+Z", "1〜4", "ア〜エ", "a i u e", "Tab"})
        QVERIFY2(help.contains(QString::fromUtf8(key)), key);
    QVERIFY(help.contains(QStringLiteral("C")));
    QVERIFY(help.contains(QStringLiteral("表示倍率")));
    for (const char *key : {"Ctrl+E", "Ctrl+S", "同期フォルダ"})
        QVERIFY2(help.contains(QString::fromUtf8(key)), key);

    // The help page's controls each have a place of their own: none covers the help text or another.
    QWidget *page = window.findChild<QTextBrowser *>(QStringLiteral("txtHelp"))->parentWidget();
    QList<QWidget *> placed;
    // Direct children only, since a control's inner parts lie within it by design. isHidden is
    // true for what was hidden explicitly; isVisible would leave out everything, as the window is
    // not shown.
    for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            placed << child;
    // Starting j at i + 1 compares each pair once and no control with itself. Rectangles that
    // merely touch do not intersect.
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i]->geometry().intersects(placed[j]->geometry()),
                     qPrintable(QStringLiteral("%1 %2 / %3 %4")
                                    .arg(placed[i]->objectName(), rectText(placed[i]->geometry()), placed[j]->objectName(),
                                         rectText(placed[j]->geometry()))));
}

// 表示倍率 is kept in the database for the next start; the page says when it differs from this run's.
void TestApp::displayScaleIsKeptForTheNextStart()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    MessageLog log;
    {
        TForm1 window(t.path(), clock);
        auto *page = window.page<HelpPage>();
        // The scale of this run is given by hand, so the result does not depend on the machine the
        // test runs on.
        page->setScaleInEffect(100);
        auto *scale = page->findChild<QComboBox *>(QStringLiteral("cbxDisplayScale"));
        QCOMPARE(scale->currentText(), QStringLiteral("100%"));
        QCOMPARE(scale->count(), 4);
        scale->setCurrentIndex(scale->findText(QStringLiteral("150%")));
        // The handler is called directly, so the test does not depend on which signal of the box
        // it is connected to.
        page->cbxDisplayScaleChange();
        QCOMPARE(textOf(page, "lblDisplayScaleNote"), QStringLiteral("次回の起動から 150% で表示します"));
    }
    // Read from the file by its path after the first window is gone, without a session: what
    // counts is what was stored.
    QCOMPARE(displayscale::storedIn(t.path()), 150);
    TForm1 again(t.path(), clock);
    auto *page = again.page<HelpPage>();
    page->setScaleInEffect(150);
    QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("cbxDisplayScale"))->currentText(), QStringLiteral("150%"));
    // The stored scale and the one in effect are now both 150, so there is no change to announce.
    QVERIFY(!textOf(page, "lblDisplayScaleNote").contains(QStringLiteral("で表示します")));
    QCOMPARE(log.texts, QStringList());
}

// A first start takes the largest scale that leaves the window its width and 720 pixels of height.
void TestApp::firstStartScaleFitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("percent");
    QTest::newRow("1280x720") << QSize(1280, 720) << 100;
    QTest::newRow("1366x768") << QSize(1366, 768) << 100;
    // Width decides here: 150% would leave 1280 × 720, high enough but too narrow for the window,
    // while 125% leaves 1536 × 864. In the same way 2560 × 1440 stops at 150%, because 200% would
    // again leave 1280 × 720.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 125;
    QTest::newRow("2560x1440") << QSize(2560, 1440) << 150;
    QTest::newRow("3840x2160") << QSize(3840, 2160) << 200;
    // Too narrow even at 100%, which is the lowest scale and therefore the result. The invalid
    // size of the next row gets it too.
    QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << 100;
    QTest::newRow("no screen") << QSize() << 100;
}

void TestApp::firstStartScaleFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, percent);
    QCOMPARE(displayscale::fitting(screen), percent);
}

void TestApp::examDateMovesTheCountdown_data()
{
    QTest::addColumn<QString>("stored"); // empty: never set
    QTest::addColumn<QString>("days");
    QTest::newRow("default 2024-10-13") << "" << "165";
    // A year after 1 May 2024 is 365 days on, and 20 April is 11 days earlier: 354. The date in
    // the past gives -10, so it is used as it stands and not replaced by the default.
    QTest::newRow("the learner's own") << "2025-04-20" << "354";
    QTest::newRow("already past") << "2024-04-21" << "-10";
    QTest::newRow("not a date counts as unset") << "someday" << "165";
}

void TestApp::examDateMovesTheCountdown()
{
    QFETCH(QString, stored);
    QFETCH(QString, days);
    TempDb t;
    // For the default row nothing is inserted, so the setting is absent rather than stored as an
    // empty text.
    if (!stored.isEmpty())
        t.db().exec(Statement("INSERT INTO settings(name,value) VALUES('exam_date',:v)").bind(":v", stored));
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 0, 30));
    MessageLog log;
    TForm1 window(t.path(), clock);
    QCOMPARE(log.texts, QStringList());
    QCOMPARE(textOf(&window, "edtRemainderday"), days);
}

void TestApp::examDateSetFromTheCountdownMenu()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    MessageLog log;
    {
        TForm1 window(t.path(), clock);
        window.show();
        SessionChanges changes(window.session());
        auto *countdown = window.findChild<QLineEdit *>(QStringLiteral("edtRemainderday"));
        // With this policy Qt builds the context menu from the widget's own actions, so triggering
        // the first one does what a click on the menu entry would, without opening a menu.
        QCOMPARE(countdown->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction *setDate = countdown->actions().value(0);
        QVERIFY(setDate);
        QCOMPARE(setDate->text(), QStringLiteral("試験日を設定…"));
        bool picked = false;
        // Queued before the action is triggered, because trigger does not return until the dialog
        // closes. The timer fires inside the dialog's own event loop, when it is the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *day = dialog->findChild<QDateEdit *>(QStringLiteral("dteExamDate"));
            QCOMPARE(day->date(), QDate(2024, 10, 13)); // it opens on the date counted to
            day->setDate(QDate(2024, 5, 11));
            dialog->accept();
            // A QVERIFY that fails in the lambda leaves the lambda alone, not the test. Setting
            // the flag last lets the check after trigger see whether everything was carried out.
            picked = true;
        });
        setDate->trigger();
        QVERIFY(picked);
        QCOMPARE(countdown->text(), QStringLiteral("10"));
        // One change of date is announced once; a second notice would make listeners do their work
        // twice.
        QCOMPARE(changes.count(SessionChange::Kind::ExamDateChanged), 1);
        QCOMPARE(examDate(*window.session().database()), QDate(2024, 5, 11));
    }
    // Kept with the learner's data: the next start counts to it as well.
    TForm1 again(t.path(), clock);
    // From 1 to 11 May is 10 days, now counted by a new window that has nothing but the file to go
    // by.
    QCOMPARE(textOf(&again, "edtRemainderday"), QStringLiteral("10"));
    QCOMPARE(log.texts, QStringList());
}

void TestApp::chartValueText_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    // 2389/60 is 39.8166…, rounded to 39.817. Rounding comes before trailing zeros are dropped, so
    // 9.9996 turns into 10 and 0.0004 into a plain 0.
    QTest::newRow("three decimals at most") << 2389 / 60.0 << "39.817";
    QTest::newRow("whole") << 45.0 << "45";
    QTest::newRow("no trailing zeros") << 1.5 << "1.5";
    QTest::newRow("thousands grouped") << 1234.5 << "1,234.5";
    QTest::newRow("millions") << 1234567.0 << "1,234,567";
    QTest::newRow("less than a thousandth") << 0.0004 << "0";
    QTest::newRow("rounds up into the next whole") << 9.9996 << "10";
}

void TestApp::chartValueText()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    QCOMPARE(numbertext::showNumber(minutes), text);
}

// The first day's label is not cut at the plot's left edge, every label has its white ground, and on a
// crowded chart no two labels cover each other.
void TestApp::chartValueLabelsStayInsideAndApart()
{
    TempDb t;
    t.addRun(tokyo(2024, 1, 1, 9), tokyo(2024, 1, 1, 9, 39, 49)); // 2389 s: 39.8166… minutes
    // With the first run this makes 90 days with one bar each. The lengths grow by 7 seconds a
    // day, from about 60 to 70 minutes, so neighbouring bars are almost equally high and their
    // labels would collide if all were shown.
    for (int day = 2; day <= 90; ++day) {
        const QDateTime start = tokyo(2024, 1, 1, 9).addDays(day - 1);
        t.addRun(start, start.addSecs(3600 + day * 7));
    }
    t.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    MessageLog log;
    TForm1 window(t.path(), clock);
    window.show();
    window.PageControl1()->setCurrentWidget(window.page<RunLogPage>());
    auto *view = window.findChild<QChartView *>(QStringLiteral("DBChart3"));
    // The plot area gets its real size when the chart is laid out, which may come after the page
    // change, so the test waits before it measures.
    QTRY_VERIFY(view->chart()->plotArea().width() > 100);
    const QRectF plot = view->chart()->plotArea();
    const QList<QGraphicsRectItem *> &labels = window.page<RunLogPage>()->valueLabels()->labels();
    // A label exists for each bar, including those that are hidden for lack of room.
    QCOMPARE(labels.size(), 90);
    QCOMPARE(BarValueLabels::textOf(labels[0])->text(), QStringLiteral("39.817"));
    QVERIFY(labels[0]->isVisible());
    QList<QRectF> shown;
    for (const QGraphicsRectItem *label : labels) {
        if (!label->isVisible())
            continue;
        // A label's rectangle is in its own coordinates; the plot area is in the chart's. They can
        // be compared only after this mapping.
        const QRectF r = label->mapRectToItem(view->chart(), label->rect());
        QVERIFY(plot.contains(r));
        QCOMPARE(label->brush().color(), QColor(Qt::white));
        // Comparing with the labels accepted so far covers each visible pair once.
        for (const QRectF &other : std::as_const(shown))
            QVERIFY(!r.intersects(other));
        shown << r;
    }
    // Hiding all labels but one would pass the overlap check, so more than one has to remain.
    QVERIFY(shown.size() > 1);
    QVERIFY(shown.size() < 90); // far too many days for a label on every bar of this width
    QCOMPARE(log.texts, QStringList());
}

void TestApp::windowFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("client");
    // With the frame the window takes 1278 × 994. Centring leaves 1 pixel at the left and 15 at
    // the top, and adding the frame's 4 and 30 gives 5 and 45 for the client area.
    QTest::newRow("1280 x 1024: full size, centred") << QRect(0, 0, 1280, 1024) << QRect(5, 45, 1270, 960);
    // The height does not fit, so the client area gets 728-34 = 694 and the window goes to the top
    // left corner instead of the centre. The next two rows follow the same rule, counted from the
    // screen's own origin: 1920+4 = 1924 and 32+30 = 62.
    QTest::newRow("1366 x 768 with a task bar: title bar at the top")
        << QRect(0, 0, 1366, 728) << QRect(4, 30, 1270, 694);
    QTest::newRow("second screen, top bar") << QRect(1920, 32, 1280, 800) << QRect(1924, 62, 1270, 766);
    QTest::newRow("narrow and short") << QRect(0, 0, 1024, 600) << QRect(4, 30, 1016, 566);
}

void TestApp::windowFitsTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, client);
    const QMargins frame(4, 30, 4, 4);
    const QRect placed = fitWindow(QSize(1270, 960), frame, available);
    QCOMPARE(placed, client);
    // fitWindow returns the client area without title bar and borders. Adding the frame back
    // checks that those are on the screen too.
    QVERIFY(available.contains(placed.marginsAdded(frame)));
}

// The test screen is smaller than the window: the window keeps inside it, and the pages keep their size
// behind scroll bars.
void TestApp::smallScreenScrollsTheUnchangedPages()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    TForm1 window(t.path(), clock);
    window.show();
    const QRect available = window.screen()->availableGeometry();
    // On a larger screen nothing would have to scroll, so the test fails with this reason instead
    // of passing without having tested anything.
    QVERIFY2(available.height() < 960, "the test needs a screen smaller than the window");
    QVERIFY2(available.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(window.geometry().x()).arg(window.geometry().y()).arg(window.width()).arg(window.height()).arg(available.width()).arg(available.height())));
    QVERIFY(window.frameGeometry().top() >= available.top());
    // The tab strip stays at the window's top; the page's content scrolls below it.
    QScrollArea *scroller = window.pageScroller();
    QVERIFY(window.PageControl1()->currentWidget()->isAncestorOf(scroller));
    // The scroll range is set when the layout is done, which can be after show has returned.
    QTRY_VERIFY(scroller->verticalScrollBar()->maximum() > 0);
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    // Measured with the page scrolled to its very end: if the tabs were part of the scrolled
    // content, they would have moved above the window's top edge.
    QCOMPARE(window.PageControl1()->tabBar()->mapTo(&window, QPoint(0, 0)).y(), 0);
    // The page keeps its full width in the smaller window; squeezing it would move its controls.
    QCOMPARE(scroller->widget()->width(), 1262); // the page's laid-out width
}

// Every numbered label name names one control, so a test or a form finds the one it means.
void TestApp::numberedLabelNamesAreUnique()
{
    TempDb t;
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    TForm1 window(t.path(), clock);
    // Anchored at both ends, so names with other text before or after the number are not
    // collected.
    const QRegularExpression numbered(QStringLiteral("^Label\\d+$"));
    QStringList names;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (numbered.match(label->objectName()).hasMatch())
            names << label->objectName();
    // A label known to be there shows that the search finds something; with an empty list the
    // check for duplicates would pass without meaning.
    QVERIFY(names.contains(QStringLiteral("Label73")));
    QStringList twice;
    // A name used several times goes into the list once, so a failure shows the names concerned
    // and not their repetitions.
    for (const QString &name : std::as_const(names))
        if (names.count(name) > 1 && !twice.contains(name))
            twice << name;
    QCOMPARE(twice, QStringList());
}

// Supplies main with an application object, which widgets need, and runs the slots of TestApp. The
// moc file is included after it because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_MAIN(TestApp)
#include "test_app.moc"
