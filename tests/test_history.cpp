// Records: the answer history page with its slow answers, the key points page and its selections, both
// CSV exports (bytes compared with the expected files under csv/), the save dialog, and the jumps from a
// list to one question; driven through the real window on a fixed clock.
#include "fixtures.h"

#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/stats/csvexports.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "ui/menu/menupage.h"
#include "ui/app/tform1.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/historypage.h"
#include "ui/stats/pointspage.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/dbgrid.h"
#include "ui/widgets/figureview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include "ui/widgets/radiogroup.h"
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Zero-based tab positions handed to setCurrentIndex on PageControl1. They follow the order of the
// window's pages, so a page put in or moved ahead of them makes these tests open another tab.
constexpr int kHistoryTab = 3;
constexpr int kPointsTab = 7;

// Picks an item of a radio group by its place among the group's direct children, counted from 0.
// Buttons nested deeper are left out, so they cannot shift the count. setChecked emits toggled but
// not clicked, so a test still has to press the page's own button afterwards. An item past the
// last button is out of range for at().
void chooseItem(QWidget *root, const char *group, int item)
{
    const auto items = control<QGroupBox>(root, group)->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    items.at(item)->setChecked(true);
}

// A file that cannot be opened gives the same empty array as a file without content, so a test
// that cares about the difference must also look at the folder or at QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// testCase is a folder name under MIREVO_CSV_CASES, "history" for instance. The export tests pass
// their data tag here, so a renamed data row needs a renamed folder.
QByteArray expected(const QString &testCase)
{
    const QString path = QStringLiteral(MIREVO_CSV_CASES "/%1/expected.csv").arg(testCase);
    const QByteArray bytes = readFile(path);
    // Ends the whole run instead of failing one check: with an empty array returned here, an
    // export that wrote nothing would compare equal to an expected file that is not there.
    if (bytes.isEmpty())
        qFatal("no expected file %s", qPrintable(path));
    return bytes;
}

// Shows where two byte strings part, which QCOMPARE on long byte arrays does not.
bool sameBytes(const QByteArray &actual, const QByteArray &wanted)
{
    if (actual == wanted)
        return true;
    // Stops at the first differing byte or at the end of the shorter string. For "ab" against
    // "abc" it ends at 2, and the message then shows nothing for the actual side and 63 for the
    // expected one.
    qsizetype i = 0;
    while (i < actual.size() && i < wanted.size() && actual[i] == wanted[i])
        ++i;
    // Hex keeps line ends and multi-byte characters readable. At most 24 bytes from the parting
    // point are shown on each side.
    qWarning("bytes differ at %lld: actual %s / expected %s", qlonglong(i), actual.mid(i, 24).toHex(' ').constData(),
             wanted.mid(i, 24).toHex(' ').constData());
    return false;
}

// One history row with every field given, as the study page stores it.
void addHistoryRow(Database &db, const QVariantList &fields)
{
    // The table name holds a colon, so it must stand in quotes; bare, the part after the colon
    // would read as a placeholder. fields needs 13 entries in the order of the column list, with
    // an invalid QVariant where the value is to be null.
    db.exec(Statement("INSERT INTO \"qbpm:qbrecord\" (EXAM_NAME,NUMBER,CATEGORY,category_number,CATEGORY_main,"
                      "KEYWORD,ANS,HANTEI,DATE_TIME,ID,MIS,study_date,ans_time) "
                      "VALUES (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k,:l,:m)")
                .bind(":a", fields[0]).bind(":b", fields[1]).bind(":c", fields[2]).bind(":d", fields[3])
                .bind(":e", fields[4]).bind(":f", fields[5]).bind(":g", fields[6]).bind(":h", fields[7])
                .bind(":i", fields[8]).bind(":j", fields[9]).bind(":k", fields[10]).bind(":l", fields[11])
                .bind(":m", fields[12]));
}

// Four answers: a plain one at 9:05:07 taking 1:29; a keyword with a comma and quotes; nulls; a
// keyword with a full-width space taking an hour.
void historyRows(Database &db)
{
    const QString pm = QStringLiteral("プロジェクトマネジメント");
    const QVariant null;
    // Other tests lean on these rows: the IDs run from 7 to 10 in dataset order, so the button
    // test expects 7 on the first row and 10 on the last. A change to any value here also changes
    // the bytes expected under csv/history.
    addHistoryRow(db, {"2023年プロマネ1", 3, pm, 14, pm, "WBS", "ア", "○", "2024-05-01 09:05:07", 7, 0, "2024-05-01",
                       "00:01:29"});
    addHistoryRow(db, {"2023年プロマネ1", 4, pm, 14, pm, "EVM, \"SPI\"", "イ", "×", "2024-05-02 23:59:59", 8, 1,
                       "2024-05-02", "00:01:30"});
    addHistoryRow(db, {"2022年プロマネ", 5, pm, 14, pm, null, "ウ", "×", "2024-12-31 00:00:00", 9, 1, "2024-12-31",
                       null});
    addHistoryRow(db, {"2022年プロマネ", 6, pm, 14, pm, "品質　管理", "エ", "○", "2025-01-01 12:00:00", 10, 0,
                       "2025-01-01", "01:00:00"});
}

void setPoint(Database &db, int id, const QVariant &point)
{
    db.exec(Statement("UPDATE qbpm SET POINT=:p WHERE ID=:id").bind(":p", point).bind(":id", id));
}

// Three key points: one of two lines, one with quotes, none at all under a keyword with a comma.
void pointRows(TempDb &t)
{
    // The key points list sorts by category number, keyword, newest exam and question number, so
    // these rows come out as 3, 1, 2: category 11 first, then the two WBS questions of category 14
    // with 2023 before 2022. Tests that call moveTo on that list count on this order.
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14, QStringLiteral("WBS"));
    t.addQuestion(2, QStringLiteral("2022年プロマネ"), 2, 14, QStringLiteral("WBS"));
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 5, 11, QStringLiteral("A, B"));
    setPoint(t.db(), 1, QStringLiteral("一行目\n二行目"));
    setPoint(t.db(), 2, QStringLiteral("\"引用\"を含む"));
    setPoint(t.db(), 3, QVariant());
}

// Runs act on the next modal dialog of type T as soon as it is open.
template<typename T>
void onModal(std::function<void(T *)> act)
{
    // Must be called before the click that opens the dialog: a modal dialog runs its own event
    // loop and the click returns only once it is closed, so nothing after the click could reach
    // it. The timer fires inside that nested loop. It keeps polling until a dialog of type T is in
    // front, so arm it only when one is going to open.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // A modal widget of another type leaves the timer waiting. That lets a file dialog handler
        // and a message box handler be armed together, each taking its own kind.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may open a further dialog with its own event
            // loop, in which a running timer would fire again and call act twice. deleteLater
            // keeps the timer, and with it the captured act, alive until this call is over.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// The learner types a file name into the save dialog and saves; what the dialog offered is kept.
void saveAs(const QString &name, QString *offered = nullptr)
{
    onModal<QFileDialog>([name, offered](QFileDialog *dialog) {
        // Read before the name is typed, since the typed text would replace the dialog's own
        // suggestion.
        if (offered) {
            const QStringList chosen = dialog->selectedFiles();
            *offered = chosen.isEmpty() ? QString() : chosen.first();
        }
        // fileNameEdit is the object name of the name field in Qt's own file dialog, so this
        // depends on the dialog not being the platform's native one.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(name);
        // QFileDialog declares accept protected while QDialog has it public; the call through the
        // base class is allowed and, accept being virtual, still runs the file dialog's version.
        // If the file exists, this call does not return until the replace question is answered.
        static_cast<QDialog *>(dialog)->accept(); // the dialog's own checks and default suffix run
    });
}

// While it lives, the file system takes no byte of a file past the first few, as a full disk does: the
// process's file size limit, with its signal ignored so that the write only fails.
class FileSizeLimit
{
public:
    // The limit holds for the whole process and for every file it writes, not just the export, so
    // an instance should live no longer than the one action under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process. Ignored, it lets the write call return an error
        // instead, which the export can report. It is set before the limit is lowered, so the
        // limit is not in force with the default action.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays as it was, which is what lets an
        // ordinary user raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The reverse order of the constructor: first the limit goes, then the old signal handler
        // comes back, so no write in between can raise a signal that kills the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Both the limit and the handler found at construction are kept, so that whatever was set
    // before is put back rather than a default.
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

// Closes the next save dialog without a choice. Like saveAs, it only arms a timer and must come
// before the click.
void cancelSave()
{
    onModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
}

// Answers the next question box; then, if given, runs after on what comes next.
void answerQuestion(QMessageBox::StandardButton button, QString *question = nullptr,
                    std::function<void()> after = {})
{
    onModal<QMessageBox>([button, question, after](QMessageBox *box) {
        if (question)
            *question = box->text();
        // Runs while the box is still open. The click below closes it and the program goes on at
        // once to whatever follows, so a handler for the next dialog has to be armed by then.
        if (after)
            after();
        // button() gives null for a button the box does not have, so the caller must name one that
        // the question offers.
        box->button(button)->click();
    });
}

// A grid over a history of 500 answers whose question ID is the row number + 1, so that every cell tells
// which dataset row it shows; the newest answer is the current row, as on the history page.
struct HistoryGrid
{
    // The order of these members matters: the model is built on the dataset, and the grid is bound
    // to the model. Destruction runs backwards, so the grid goes first and the database last, and
    // none outlives what it refers to.
    TempDb t;
    TableDataset answers{schema::kAnswerTable, schema::answerColumns()};
    DatasetModel model{answers, {{schema::answer::kId, QStringLiteral("ID")}}};
    DbGrid grid;

    HistoryGrid()
    {
        // The recursive query counts i from 1 to 500 in one statement. Dataset row r therefore
        // holds ID r + 1: row 0 shows 1, and row 499, the last, shows 500.
        t.db().exec(Statement(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
                                             "INSERT INTO %1 (ID,MIS,DATE_TIME) SELECT i,0,'2024-05-01 09:00:00' FROM n")
                                  .arg(schema::kAnswerTable)));
        answers.setDatabase(&t.db());
        answers.open();
        // Puts the cursor on row 499 before the grid is bound, so the grid has to find its place
        // from a dataset already standing at its end.
        answers.last();
        grid.bind(&model);
        // Shown before it is sized, because a hidden widget gets its resize events late and the
        // viewport height measured below would not be the laid-out one.
        grid.show();
        // Half a row shows below the last whole one.
        const int rowHeight = grid.verticalHeader()->defaultSectionSize();
        // The first size only gives a viewport height to measure; the second corrects it until
        // half a row is left over. With 30 pixel rows and a viewport of 280, the remainder is 10,
        // so the grid becomes 300 + 15 - 10 = 305 high, the viewport 285, and 285 is nine rows and
        // 15 pixels.
        grid.resize(240, 300);
        grid.resize(240, 300 + rowHeight / 2 - grid.viewport()->height() % rowHeight);
    }
    // Whole rows only: the integer division drops the half row. The row cut off at the bottom
    // therefore has exactly this number as its zero-based index in the view.
    int rowsOnScreen() const { return grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize(); }
};

// The grid shows its dataset's current row: wholly in view, selected, with the indicator beside it and
// on no other row; and the view holds no more rows than fit on screen.
void verifyShowsCurrentRow(const HistoryGrid &g)
{
    // The checks here return from this function alone. A failure marks the test as failed, but the
    // calling test carries on with its next line.
    const QAbstractItemModel *shown = g.grid.model();
    // The grid's own model holds just the rows in view, not all 500. The one extra row is the one
    // cut off at the bottom.
    QVERIFY(shown->rowCount() <= g.rowsOnScreen() + 1);
    QCOMPARE(g.grid.verticalHeader()->count(), shown->rowCount());
    // Turns a dataset row into a row of the view. With ten whole rows on screen and the cursor on
    // the last of 500, the top row is 490 and the current row is 499 - 490 = 9.
    const int at = g.answers.position() - g.grid.topRow();
    QVERIFY2(at >= 0 && at < shown->rowCount(), qPrintable(QString::number(at)));
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int datasetRow = g.grid.topRow() + row;
        // The ID tells which dataset row is really drawn, so a view that scrolled its headers but
        // not its data, or the other way round, is caught.
        QCOMPARE(shown->index(row, 0).data().toInt(), datasetRow + 1);
        QCOMPARE(shown->index(row, 0).data(DatasetModel::DatasetRowRole).toInt(), datasetRow);
        QCOMPARE(shown->headerData(row, Qt::Vertical).toString(), row == at ? QStringLiteral("▶") : QString());
    }
    QCOMPARE(g.grid.currentIndex().row(), at);
    QVERIFY(g.grid.selectionModel()->isRowSelected(at, {}));
    // isRowSelected also holds for a row that is half hidden; this is the check that the current
    // row is not the cut-off one.
    QVERIFY(g.grid.visualRect(shown->index(at, 0)).bottom() < g.grid.viewport()->height());
}

using Session = WindowSession;

// Gives the question IDs in the order of the list, so comparing the result tests the sorting as
// well as the choice of questions.
QList<qint64> idsOf(const Dataset &dataset)
{
    QList<qint64> ids;
    const int column = dataset.columnIndex(selection::list::kId);
    dataset.walk([&](int row) { ids << dataset.value(row, column).toLongLong(); });
    return ids;
}

} // namespace

// Each private slot is one test, and QtTest runs them in the order declared. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row. The
// class has no fields: tests build their own database and window, so none depends on what another
// left behind.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void regionalTexts_data();
    void regionalTexts();
    void historyExport_data();
    void historyExport();
    void keyPointExport_data();
    void keyPointExport();
    void failedExportLeavesNothing_data();
    void failedExportLeavesNothing();
    void cancelledExportLeavesNothing();
    void slowAnswersArePaintedWholeRows_data();
    void slowAnswersArePaintedWholeRows();
    void selectedSlowRowKeepsItsHighlight();
    void gridFollowsTheCurrentRow_data();
    void gridFollowsTheCurrentRow();
    void gridScrollsWithoutMovingTheCursor();
    void historyButtonExportsThroughTheDialog();
    void cancellingTheDialogWritesNothing();
    void replacingAFileAsksFirst();
    void exportFailureIsReported();
    void exportOnAFullDiskSaysSo_data();
    void exportOnAFullDiskSaysSo();
    void keyPointSelections_data();
    void keyPointSelections();
    void missingCategoryKeepsTheList();
    void keyPointFramesHaveNamesOfTheirOwn();
    void keyPointControlsFollowTheRow();
    void keyPointButtonExportsTheList();
    void jumpFromHistoryShowsTheQuestionOnce();
    void jumpFromKeyPoints();
    void jumpFromAnEmptyListDoesNothing();
    void menuSelectionGoesThroughTheSamePath();
};

// Each stored text goes to both functions, and an empty expected text means that the function
// finds nothing to show. A date and time yields no plain time, a plain time yields no date, and a
// month of 13 or a null yields neither.
void TestHistory::regionalTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");
    // Only the hour loses its leading zero, 09:05:07 becoming 9:05:07; month, day, minutes and
    // seconds keep theirs.
    QTest::newRow("morning") << "2024-05-01 09:05:07" << "2024/05/01 9:05:07" << "";
    QTest::newRow("midnight") << "2024-12-31 00:00:00" << "2024/12/31 0:00:00" << "";
    QTest::newRow("evening") << "2024-05-01 23:59:59" << "2024/05/01 23:59:59" << "";
    QTest::newRow("date alone") << "2024-05-01" << "2024/05/01" << "";
    QTest::newRow("time") << "00:01:29" << "" << "0:01:29";
    QTest::newRow("long time") << "13:00:00" << "" << "13:00:00";
    QTest::newRow("unreadable") << "2024-13-01 10:00:00" << "" << "";
    QTest::newRow("null") << QString() << "" << "";
}

void TestHistory::regionalTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    QCOMPARE(timetext::regionalDateTime(stored), dateTime);
    QCOMPARE(timetext::regionalTime(stored), time);
}

// The row names are also the folder names of the expected files: expected() is given the current
// data tag.
void TestHistory::historyExport_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("history") << true;
    QTest::newRow("history-empty") << false;
}

void TestHistory::historyExport()
{
    QFETCH(bool, withRows);
    TempDb t;
    if (withRows)
        historyRows(t.db());
    const QString path = t.folder() + QStringLiteral("/history.csv");
    // The result is true for a completed export. A refusal by the progress callback gives false,
    // and a failed write throws csv::CsvError, as the tests below show.
    QVERIFY(stats::exportAnswerHistory(t.db(), path));
    QVERIFY(sameBytes(readFile(path), expected(QString::fromLatin1(QTest::currentDataTag()))));
}

void TestHistory::keyPointExport_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("points") << true;
    QTest::newRow("points-empty") << false;
}

// The three points are in the database in both cases. The empty list comes from selecting the
// checked questions, as pointRows puts a check on none.
void TestHistory::keyPointExport()
{
    QFETCH(bool, withRows);
    TempDb t;
    pointRows(t);
    QueryDataset points(QStringLiteral("qryPointSelect"));
    // The dataset is filled directly by a selection statement, without a window, so this tests the
    // export apart from the page and its button.
    points.setDatabase(&t.db());
    points.refresh(withRows ? selection::pointsByMode(selection::SelectionMode::All)
                            : selection::pointsByMode(selection::SelectionMode::Checked));
    const QString path = t.folder() + QStringLiteral("/points.csv");
    QVERIFY(stats::exportKeyPoints(points, path));
    QVERIFY(sameBytes(readFile(path), expected(QString::fromLatin1(QTest::currentDataTag()))));
}

void TestHistory::failedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("target"); // relative to the test's folder
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("missing folder") << "no-such-folder/a.csv" << false;
    QTest::newRow("name of a folder") << "taken.csv" << false;
    QTest::newRow("folder without write access") << "locked/a.csv" << true;
}

void TestHistory::failedExportLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnlyFolder);
    TempDb t;
    historyRows(t.db());
    QDir folder(t.folder());
    // A folder that already bears the name of the export file, so that a file cannot take its
    // place.
    QVERIFY(folder.mkdir(QStringLiteral("taken.csv")));
    QVERIFY(folder.mkdir(QStringLiteral("locked")));
    QFile locked(folder.filePath(QStringLiteral("locked")));
    // Read and execute rights let the folder be listed and entered, but no file can be created in
    // it. It is set up for every data row, so the folder looks the same in all three.
    QVERIFY(locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Runs on every way out, including the early returns inside QVERIFY, QFAIL and QSKIP. Being
    // declared after t, it gives the write right back before t is destroyed.
    auto restore = qScopeGuard([&] { locked.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner); });
    // Permission bits do not hold back a superuser, for whom the export would succeed and the case
    // would mean nothing.
    if (readOnlyFolder && QFileInfo(folder.filePath(QStringLiteral("locked"))).isWritable())
        QSKIP("this user may write into any folder");
    // Taken after the two folders are made and before the export. Hidden entries are included so
    // that a temporary file with a leading dot would show as well.
    const QStringList before = QDir(t.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const QString path = folder.filePath(target);
    try {
        stats::exportAnswerHistory(t.db(), path);
        // Reached only if no exception was thrown. QFAIL returns from the test; an exception of
        // another type than CsvError is not caught here and fails the test too.
        QFAIL("the export did not fail");
    } catch (const csv::CsvError &error) {
        QCOMPARE(error.path(), path);
        QVERIFY(!error.reason().isEmpty());
    }
    QCOMPARE(QDir(t.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    QCOMPARE(QDir(folder.filePath(QStringLiteral("locked"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestHistory::cancelledExportLeavesNothing()
{
    TempDb t;
    // One transaction around all 3000 rounds, 12,000 rows in all, spares a commit for each insert.
    t.db().transaction([&] {
        for (int i = 0; i < 3000; ++i) // more rows than one written chunk, so progress is told midway
            historyRows(t.db());
    });
    const QString path = t.folder() + QStringLiteral("/history.csv");
    {
        // The inner block closes the old file, and so writes it out, before the export begins.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file\r\n");
    }
    QList<qint64> told;
    // The callback is told the rows written so far, and its false asks the export to stop. That is
    // not an error: the export returns false and throws nothing.
    const bool written = stats::exportAnswerHistory(t.db(), path, [&](qint64 rows) {
        told << rows;
        return false;
    });
    QVERIFY(!written);
    // One call only: after a refusal the callback is not asked again.
    QCOMPARE(told.size(), 1);
    // Fewer than the 12,000 rows shows that the stop came in the middle, with data already
    // written, and not after the last row.
    QVERIFY(told.first() > 0 && told.first() < 12000);
    QCOMPARE(readFile(path), QByteArray("old file\r\n"));
    // The star after .csv also matches temporary names made by adding to the target's name, so a
    // leftover of that kind would break the comparison.
    QCOMPARE(QDir(t.folder()).entryList(QStringList{"*.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"history.csv"});
}

// The limit itself counts as slow: 1:29 is plain, 1:30 is coloured. An answer without a time is
// not slow.
void TestHistory::slowAnswersArePaintedWholeRows_data()
{
    QTest::addColumn<QVariant>("answerTime");
    QTest::addColumn<bool>("slow");
    QTest::newRow("0:01:29") << QVariant("00:01:29") << false;
    QTest::newRow("0:01:30") << QVariant("00:01:30") << true;
    QTest::newRow("1:00:00") << QVariant("01:00:00") << true;
    QTest::newRow("null") << QVariant() << false;
}

void TestHistory::slowAnswersArePaintedWholeRows()
{
    QFETCH(QVariant, answerTime);
    QFETCH(bool, slow);
    TempDb t;
    t.addQuestion(1);
    t.addAnswer(1, 0, QDate(2024, 5, 1));
    // This statement has no WHERE and changes every row there is, so it must run before the second
    // answer is added; otherwise that one would get the tested time too.
    t.db().exec(Statement("UPDATE \"qbpm:qbrecord\" SET ans_time=:t").bind(":t", answerTime));
    t.addAnswer(1, 0, QDate(2024, 5, 1)); // the current (last) row, quick
    Session s(t, tokyo(2024, 5, 2));
    DatasetModel *model = s.window->page<HistoryPage>()->model();
    // Watches the model for as long as it lives and reports any breach of the item model rules as
    // a failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every column is asked, because the colour has to cover the whole row and not just the time.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QVariant background = model->index(0, column).data(Qt::BackgroundRole);
        QCOMPARE(background.isValid(), slow);
        if (slow)
            QCOMPARE(background.value<QColor>(), kSlowAnswerColour);
    }
    QVERIFY(!model->index(1, 0).data(Qt::BackgroundRole).isValid());
}

void TestHistory::selectedSlowRowKeepsItsHighlight()
{
    TempDb t;
    t.addQuestion(1);
    // Both answers are slow, so the only difference between the rows is that the second is the
    // current one.
    t.addAnswer(1, 0, QDate(2024, 5, 1), QStringLiteral("00:02:00"));
    t.addAnswer(1, 1, QDate(2024, 5, 1), QStringLiteral("00:02:00"));
    Session s(t, tokyo(2024, 5, 2));
    s.window->PageControl1()->setCurrentIndex(kHistoryTab);
    auto *grid = control<QTableView>(s.w(), "dbgAnsRecord");
    QCOMPARE(s.window->session().tblAnsRecord().position(), 1); // the newest answer is the current row
    const QImage shot = grid->viewport()->grab().toImage();
    // Takes a pixel 4 short of the cell's right half-width, near its right edge, to read the
    // background and not the text. In a cell 100 wide starting at 0 the centre is 49, and the
    // pixel read is 49 + 50 - 4 = 95.
    auto colourAt = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        return shot.pixelColor(cell.center() + QPoint(cell.width() / 2 - 4, 0));
    };
    QCOMPARE(colourAt(0), kSlowAnswerColour);
    // The selection colour wins over the slow colour on the current row.
    QCOMPARE(colourAt(1), grid->palette().color(QPalette::Active, QPalette::Highlight));
}

// A row of -1 is worked out in the test itself, as it depends on how many rows fit on screen. The
// last column tells moves made in the grid by key or mouse, which emit rowChosen, from moves of
// the dataset, which the grid follows silently.
void TestHistory::gridFollowsTheCurrentRow_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("chosen"); // the learner's move: the grid says so
    QTest::newRow("answer appended") << "append" << 500 << false;
    QTest::newRow("cursor moved elsewhere") << "moveTo 123" << 123 << false;
    QTest::newRow("first row elsewhere") << "moveTo 0" << 0 << false;
    QTest::newRow("up key") << "Up" << 498 << true;
    QTest::newRow("page up key") << "PageUp" << -1 << true;
    QTest::newRow("ctrl+home key") << "Ctrl+Home" << 0 << true;
    QTest::newRow("click on a row") << "click 2" << -1 << true;
    QTest::newRow("click on the row cut off at the bottom") << "click cut off" << -1 << true;
}

void TestHistory::gridFollowsTheCurrentRow()
{
    QFETCH(QString, move);
    QFETCH(int, row);
    QFETCH(bool, chosen);
    HistoryGrid g;
    verifyShowsCurrentRow(g);
    QCOMPARE(g.answers.position(), 499);
    // At the very end of the data there is no further row to be cut off, so the cursor goes to the
    // middle first.
    if (move == u"click cut off")
        g.answers.moveTo(200); // a row shows below the last whole one
    // Created after the preparing move, so that only the move under test is counted.
    QSignalSpy spy(&g.grid, &DbGrid::rowChosen);
    if (move == u"append") {
        g.answers.append({{schema::answer::kId, 501}, {schema::answer::kMis, 0}});
    } else if (move.startsWith(u"moveTo")) {
        g.answers.moveTo(move.section(u' ', 1).toInt());
    } else if (move == u"Up") {
        QTest::keyClick(&g.grid, Qt::Key_Up);
    } else if (move == u"PageUp") {
        // A page is the number of whole rows: with ten on screen, the cursor goes from 499 to 489.
        row = 499 - g.rowsOnScreen();
        QTest::keyClick(&g.grid, Qt::Key_PageUp);
    } else if (move == u"Ctrl+Home") {
        QTest::keyClick(&g.grid, Qt::Key_Home, Qt::ControlModifier);
    } else if (move.startsWith(u"click")) {
        const bool cutOff = move == u"click cut off";
        // View rows count from 0, so the whole ones are 0 to rowsOnScreen() - 1 and the next index
        // is the cut-off row.
        const QModelIndex cell = g.grid.model()->index(cutOff ? g.rowsOnScreen() : move.section(u' ', 1).toInt(), 0);
        QVERIFY(cell.isValid());
        // Worked out before the click, since the click may scroll the grid and the same view row
        // would then stand for another dataset row.
        row = g.grid.topRow() + cell.row();
        // The rectangle covers the full row height even when only half of it shows, so its centre
        // lies right at the viewport's lower edge. Two pixels higher is still inside: of a 30
        // pixel row with 15 visible, the point is at 12 instead of 14.
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.grid.visualRect(cell).center() - QPoint(0, 2));
        QVERIFY(g.grid.selectionModel()->isRowSelected(cell.row(), {})); // the row under the mouse
        // The scrolling comes later from the event loop, hence the waiting comparison. The clicked
        // row becomes the last whole one: for row 210 and ten rows on screen, the top row is 210 -
        // 10 + 1 = 201.
        if (cutOff) // brought wholly into view once the click is over, as a table view does
            QTRY_COMPARE(g.grid.topRow(), row - g.rowsOnScreen() + 1);
    }
    QCOMPARE(g.answers.position(), row);
    verifyShowsCurrentRow(g);
    // One signal for one move, so a listener does not act twice on a single key or click.
    QCOMPARE(spy.size(), chosen ? 1 : 0);
    if (chosen)
        QCOMPARE(spy.at(0).at(0).toInt(), row);
}

void TestHistory::gridScrollsWithoutMovingTheCursor()
{
    HistoryGrid g;
    QScrollBar *bar = g.grid.verticalScrollBar();
    // The scroll bar counts dataset rows and its value is the top row. At the maximum the last row
    // is the last whole one, so with ten rows on screen it ends at 490.
    QCOMPARE(bar->maximum(), 500 - g.rowsOnScreen());
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(100); // the current (last) row out of view
    QCOMPARE(g.answers.position(), 499);
    QCOMPARE(g.grid.topRow(), 100);
    QCOMPARE(g.grid.model()->index(0, 0).data().toInt(), 101);
    // With the current row out of view, neither a selection nor an indicator may remain on the
    // rows that took its place, and the dataset's cursor has not moved.
    QVERIFY(!g.grid.selectionModel()->hasSelection());
    for (int row = 0; row < g.grid.model()->rowCount(); ++row)
        QCOMPARE(g.grid.model()->headerData(row, Qt::Vertical).toString(), QString());
    // One short of the maximum. With ten rows on screen the top row is 489, rows 489 to 498 are
    // whole, and row 499 is the cut-off one at view index 10. The grid must not scroll by itself
    // to bring it fully in.
    bar->setValue(499 - g.rowsOnScreen()); // the current row cut off at the bottom: the grid stays there
    QCOMPARE(g.grid.topRow(), 499 - g.rowsOnScreen());
    QCOMPARE(g.grid.currentIndex().row(), g.rowsOnScreen());
    bar->setValue(bar->maximum()); // and wholly into view
    verifyShowsCurrentRow(g);
}

void TestHistory::historyButtonExportsThroughTheDialog()
{
    TempDb t;
    historyRows(t.db());
    Session s(t, tokyo(2025, 1, 2));
    // Starts from the first row, so that the final position on the last row can only come from the
    // export.
    s.window->session().tblAnsRecord().first();
    QCOMPARE(text(s.w(), "dbeAnsRecordID"), QStringLiteral("7"));
    const QString typed = t.folder() + QStringLiteral("/履歴"); // no extension: ".csv" is added
    // Armed before the click, because the click returns only when the dialog has been closed and
    // the file written.
    saveAs(typed);
    click(s.w(), "Button30");
    QVERIFY(sameBytes(readFile(typed + QStringLiteral(".csv")), expected(QStringLiteral("history"))));
    // The name as typed must not exist as a second file beside the one with the suffix.
    QVERIFY(!QFileInfo::exists(typed));
    QCOMPARE(s.window->session().tblAnsRecord().position(), 3); // left on the last row
    QCOMPARE(text(s.w(), "dbeAnsRecordID"), QStringLiteral("10"));
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::cancellingTheDialogWritesNothing()
{
    TempDb t;
    historyRows(t.db());
    Session s(t, tokyo(2025, 1, 2));
    // A row that is neither first nor last, so a cursor that had moved to either end would show.
    s.window->session().tblAnsRecord().moveTo(1);
    cancelSave();
    click(s.w(), "Button30");
    QCOMPARE(s.window->session().tblAnsRecord().position(), 1);
    QCOMPARE(QDir(t.folder()).entryList(QStringList{"*.csv"}, QDir::Files), QStringList());
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::replacingAFileAsksFirst()
{
    TempDb t;
    historyRows(t.db());
    // Two different lists are needed here: the history is written first and the key points then go
    // to the same file, so the bytes tell which export wrote last.
    pointRows(t);
    Session s(t, tokyo(2025, 1, 2));
    const QString path = t.folder() + QStringLiteral("/out.csv");
    saveAs(path);
    click(s.w(), "Button30");
    QVERIFY(sameBytes(readFile(path), expected(QStringLiteral("history"))));

    // The key point export offers its own dated name in the same folder; typing the existing name and
    // declining the replacement goes back to the dialog, where cancelling keeps the file.
    QString offered;
    QString question;
    saveAs(path, &offered);
    // Three handlers in a row serve one click: saveAs accepts the existing name, this one declines
    // the question, and cancelSave, armed before No is pressed, closes the file dialog that is in
    // front again.
    answerQuestion(QMessageBox::No, &question, [] { cancelSave(); }); // the dialog again, after the question
    click(s.w(), "btnPointCSV");
    // The date in the name comes from the session's fixed clock, 2 January 2025, written as
    // 20250102. Both sides are brought to native separators, so the slash direction does not
    // matter.
    QCOMPARE(QDir::toNativeSeparators(offered),
             QDir::toNativeSeparators(t.folder() + QStringLiteral("/ポイント_20250102.csv")));
    QVERIFY2(question.contains(QStringLiteral("置き換えますか")), qPrintable(question));
    QVERIFY(sameBytes(readFile(path), expected(QStringLiteral("history"))));

    // Confirmed: replaced.
    saveAs(path);
    answerQuestion(QMessageBox::Yes);
    click(s.w(), "btnPointCSV");
    QVERIFY(sameBytes(readFile(path), expected(QStringLiteral("points"))));
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::exportFailureIsReported()
{
    TempDb t;
    historyRows(t.db());
    Session s(t, tokyo(2025, 1, 2));
    const QString path = t.folder() + QStringLiteral("/no-such-folder/a.csv");
    saveAs(path);
    click(s.w(), "Button30");
    // The failure reaches the learner as exactly one critical message, which names the file and a
    // reason.
    QCOMPARE(s.log.criticals().size(), 1);
    const QString message = s.log.criticals().first();
    QVERIFY2(message.startsWith(QStringLiteral("CSVファイルを保存できませんでした")), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("理由")), qPrintable(message));
    // The export must not create the folder it was missing.
    QVERIFY(!QFileInfo::exists(t.folder() + QStringLiteral("/no-such-folder")));
}

// The same failed write gives different messages: little reported free space blames the disk,
// while plenty of it (2 to the 34th bytes, 16 GiB) gives the general text. Whether a file was
// there before decides the closing words, either that none was made or that the old one remains.
void TestHistory::exportOnAFullDiskSaysSo_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("firstLine");
    const qint64 nearlyNothing = 28 * 1024;
    const qint64 plenty = qint64(1) << 34;
    QTest::newRow("new file, disk full")
        << false << nearlyNothing << "ディスクの空き容量が不足しているため、CSVファイルを保存できませんでした。ファイルは作られていません。";
    QTest::newRow("file replaced, disk full")
        << true << nearlyNothing << "ディスクの空き容量が不足しているため、CSVファイルを保存できませんでした。元のファイルはそのまま残っています。";
    QTest::newRow("file replaced, other write fault")
        << true << plenty << "CSVファイルを保存できませんでした。元のファイルはそのまま残っています。";
}

void TestHistory::exportOnAFullDiskSaysSo()
{
    QFETCH(bool, existed);
    QFETCH(qint64, free);
    QFETCH(QString, firstLine);
    TempDb t;
    historyRows(t.db());
    Session s(t, tokyo(2025, 1, 2));
    const QString path = t.folder() + QStringLiteral("/history.csv");
    if (existed) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old file\r\n");
    }
    const QStringList before = QDir(t.folder()).entryList(QDir::Files | QDir::Hidden);
    saveAs(path);
    // The question appears only when the file exists. Armed for a new file, the handler would keep
    // waiting for a box that does not come.
    if (existed)
        answerQuestion(QMessageBox::Yes);
    {
        // The two work together: the size limit makes the write fail after 16 bytes in every case,
        // and the faked free space decides how that failure is explained. The block ends both
        // before the checks, so the test's own output is not limited.
        FakeFreeSpace fake(free);
        FileSizeLimit full(16);
        click(s.w(), "Button30");
    }
    QCOMPARE(s.log.criticals().size(), 1);
    const QString message = s.log.criticals().first();
    QCOMPARE(message.section(u'\n', 0, 0), firstLine);
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    // A QFile on which nothing has failed still has an error text, a general one. Finding it in
    // the message would mean that the real cause was lost on the way.
    QVERIFY2(!message.contains(QFile().errorString()), qPrintable(message)); // no "unknown error" as a reason
    // For a new file the empty array alone could also mean an empty file; the comparison of the
    // folder's entries below settles that nothing was made.
    QCOMPARE(readFile(path), existed ? QByteArray("old file\r\n") : QByteArray());
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden), before);
}

// Items 0 to 3 are unanswered, wrong, checked and all, in both groups. The IDs are compared in
// order, so these rows also fix the sorting.
void TestHistory::keyPointSelections_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("item");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("showing");
    // Whole bank: by category number, keyword, newest exam first, question number.
    QTest::newRow("all, unanswered") << "btnPointAll" << "rgpPointAll" << 0 << QList<qint64>{6, 1} << QStringLiteral("未解答の問題");
    QTest::newRow("all, wrong") << "btnPointAll" << "rgpPointAll" << 1 << QList<qint64>{3, 2, 5} << QStringLiteral("間違えている問題");
    QTest::newRow("all, checked") << "btnPointAll" << "rgpPointAll" << 2 << QList<qint64>{3, 4} << QStringLiteral("チェックした問題");
    // Traced by the sort order: category 11 gives 3 and 6 by keyword; category 14 gives 2 for EVM,
    // then the WBS questions, 2023 first with numbers 1 and 3 (IDs 1 and 5), and last the 2022
    // one, ID 4.
    QTest::newRow("all, all") << "btnPointAll" << "rgpPointAll" << 3 << QList<qint64>{3, 6, 2, 1, 5, 4} << QStringLiteral("全ての問題");
    // One middle category: by keyword, newest exam first, question number.
    QTest::newRow("category, unanswered") << "btnPointcategory" << "rgpPointCategory" << 0 << QList<qint64>{1} << QStringLiteral("プロジェクトマネジメント の未解答の問題");
    QTest::newRow("category, wrong") << "btnPointcategory" << "rgpPointCategory" << 1 << QList<qint64>{2, 5} << QStringLiteral("プロジェクトマネジメント の間違えている問題");
    QTest::newRow("category, checked") << "btnPointcategory" << "rgpPointCategory" << 2 << QList<qint64>{4} << QStringLiteral("プロジェクトマネジメント のチェックした問題");
    QTest::newRow("category, all") << "btnPointcategory" << "rgpPointCategory" << 3 << QList<qint64>{2, 1, 5, 4} << QStringLiteral("プロジェクトマネジメント の全ての問題");
}

void TestHistory::keyPointSelections()
{
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(int, item);
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, showing);
    TempDb t;
    const QString y23 = QStringLiteral("2023年プロマネ1"), y22 = QStringLiteral("2022年プロマネ");
    t.addQuestion(1, y23, 1, 14, QStringLiteral("WBS"));
    t.addQuestion(2, y22, 2, 14, QStringLiteral("EVM"));
    t.addQuestion(3, y23, 5, 11, QStringLiteral("暗号"));
    t.addQuestion(4, y22, 9, 14, QStringLiteral("WBS"));
    t.addQuestion(5, y23, 3, 14, QStringLiteral("WBS"));
    t.addQuestion(6, y23, 7, 11, QStringLiteral("認証"));
    // The second argument is 1 for a wrong answer and 0 for a right one. Question 4, answered
    // rightly, is thus in neither the unanswered nor the wrong list, while 1 and 6 stay
    // unanswered.
    t.answer(2, 1, QDate(2024, 4, 1));
    t.answer(3, 1, QDate(2024, 4, 1));
    t.answer(4, 0, QDate(2024, 4, 1));
    t.answer(5, 1, QDate(2024, 4, 1));
    t.setCheck(3, QStringLiteral("◆"));
    t.setCheck(4, QStringLiteral("◆"));
    t.setCheck(6, QStringLiteral(" ")); // a mark taken off
    Session s(t, tokyo(2024, 5, 1));
    // Kept for the comparison at the end: choosing key points must leave the study page's list as
    // it was.
    const QList<qint64> studied = idsOf(s.window->session().qryQuestSelect());
    // The page opens on every point, and its choices say so.
    QCOMPARE(text(s.w(), "edtPointAllRC"), QStringLiteral("6"));
    QCOMPARE(text(s.w(), "lblPointShowing"), QStringLiteral("表示中：全ての問題"));
    QCOMPARE(chosenRadioItem(control<QGroupBox>(s.w(), "rgpPointAll")), 3);
    auto *categories = control<QComboBox>(s.w(), "cbxPointCategorySelect");
    // Looked up by its text, so the test does not depend on the order of the entries. The choice
    // is made for every data row, which also shows that the whole-bank button takes no notice of
    // it.
    categories->setCurrentIndex(categories->findText(QStringLiteral("プロジェクトマネジメント")));
    chooseItem(s.w(), group.toLatin1().constData(), item);

    click(s.w(), button.toLatin1().constData());
    QCOMPARE(idsOf(s.window->session().qryPointSelect()), ids);
    QCOMPARE(text(s.w(), "edtPointAllRC"), QString::number(ids.size()));
    QCOMPARE(text(s.w(), "lblPointShowing"), QStringLiteral("表示中：") + showing);
    // A new selection starts on its first row, and the controls already show it. The line needs at
    // least one expected ID.
    QCOMPARE(text(s.w(), "dbeIDDisp"), QString::number(ids.first()));
    QCOMPARE(idsOf(s.window->session().qryQuestSelect()), studied); // the studied set is another list
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::missingCategoryKeepsTheList()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1));
    // A copy of the statement as it stands, to show later that the list was not even queried anew
    // with something else.
    const Statement before = s.window->session().qryPointSelect().statement();
    QCOMPARE(text(s.w(), "edtPointAllRC"), QStringLiteral("2"));
    // The kind of question is chosen but the category box is left alone, so the category is the
    // one thing lacking.
    chooseItem(s.w(), "rgpPointCategory", 3);
    click(s.w(), "btnPointcategory");
    QCOMPARE(s.log.texts, QStringList{QStringLiteral("中分類が選択されていません")});
    QCOMPARE(s.log.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QCOMPARE(s.window->session().qryPointSelect().statement(), before);
    QCOMPARE(text(s.w(), "edtPointAllRC"), QStringLiteral("2"));
    QCOMPARE(control<QComboBox>(s.w(), "cbxPointCategorySelect")->count(), 23);
}

// The key points page's two frames are found by names of their own: the menu's Panel10 and Panel11 are
// the menu's alone.
void TestHistory::keyPointFramesHaveNamesOfTheirOwn()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1));
    for (const char *name : {"Panel10", "Panel11"}) {
        // Searched through the whole window: a second widget of the same name on any page would
        // make a lookup by name ambiguous.
        const auto frames = s.w()->findChildren<QWidget *>(QString::fromLatin1(name));
        QCOMPARE(frames.size(), 1);
        QVERIFY(s.window->page<MenuPage>()->isAncestorOf(frames.first()));
    }
    QWidget *page = s.window->page<PointsPage>();
    QVERIFY(control(page, "pnlPointAll")->isAncestorOf(control(page, "btnPointAll")));
    QVERIFY(control(page, "pnlPointCategory")->isAncestorOf(control(page, "btnPointcategory")));
}

void TestHistory::keyPointControlsFollowTheRow()
{
    TempDb t;
    pointRows(t);
    // Only question 1 gets a figure, so moving between rows shows the image both appearing and
    // going away.
    t.db().exec(Statement("UPDATE qbpm SET QUEST_FIG=:f WHERE ID=1").bind(":f", png(40, 30)));
    Session s(t, tokyo(2024, 5, 1));
    QueryDataset &points = s.window->session().qryPointSelect();
    auto *figure = control<FigureView>(s.w(), "dbiQuestFigDisp");
    points.moveTo(1); // question 1 (category 11 comes first)
    QCOMPARE(text(s.w(), "dbeIDDisp"), QStringLiteral("1"));
    QCOMPARE(text(s.w(), "dbeExamNameDisp"), QStringLiteral("2023年プロマネ1"));
    QCOMPARE(text(s.w(), "dbeKeywordDisp"), QStringLiteral("WBS"));
    QCOMPARE(text(s.w(), "dbmPointDisp"), QStringLiteral("一行目\n二行目"));
    QCOMPARE(text(s.w(), "dbmQuestStateDisp"), QStringLiteral("問1の問題文"));
    QVERIFY(!figure->hasImage()); // read only when the page is shown
    // Bringing the page to the front is what loads the image for the row already current; the text
    // controls had followed the row while the page was still hidden.
    s.window->PageControl1()->setCurrentIndex(kPointsTab);
    QVERIFY(figure->hasImage());
    QCOMPARE(figure->image().size(), QSize(40, 30));
    auto *memo = control(s.w(), "dbmPointDisp");
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(255, 255, 170));
    QCOMPARE(memo->palette().color(QPalette::Text), QColor(0, 0, 128));
    QVERIFY(memo->font().bold());

    points.moveTo(2); // question 2 has no figure
    QVERIFY(!figure->hasImage());
    QCOMPARE(text(s.w(), "dbmPointDisp"), QStringLiteral("\"引用\"を含む"));

    // A list that matches nothing empties the controls.
    chooseItem(s.w(), "rgpPointAll", 2);
    // No question here carries a check, so the list comes back empty. Without a current row,
    // nothing of the former one may stay in the controls, the figure included.
    click(s.w(), "btnPointAll");
    QCOMPARE(text(s.w(), "edtPointAllRC"), QStringLiteral("0"));
    for (const char *name : {"dbeIDDisp", "dbeExamNameDisp", "dbeKeywordDisp", "dbmPointDisp", "dbmQuestStateDisp"})
        QVERIFY2(text(s.w(), name).isEmpty(), name);
    QVERIFY(!figure->hasImage());
}

void TestHistory::keyPointButtonExportsTheList()
{
    TempDb t;
    pointRows(t);
    Session s(t, tokyo(2024, 5, 1));
    chooseItem(s.w(), "rgpPointAll", 3);
    click(s.w(), "btnPointAll");
    // The export starts from the first row and, as with the history, ends with the cursor on the
    // last, here row 2 of three.
    QCOMPARE(s.window->session().qryPointSelect().position(), 0);
    const QString path = t.folder() + QStringLiteral("/ポイント.csv");
    saveAs(path);
    click(s.w(), "btnPointCSV");
    QVERIFY(sameBytes(readFile(path), expected(QStringLiteral("points"))));
    QCOMPARE(s.window->session().qryPointSelect().position(), 2); // left on the last row
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::jumpFromHistoryShowsTheQuestionOnce()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id);
    // The answers alternate between the two questions, giving 2, 3, 2, 3, 2, 3 in rows 0 to 5.
    // Question 2 occurs three times in the history, yet the jump must list it once.
    for (int i = 0; i < 3; ++i) {
        t.addAnswer(2, i % 2, QDate(2024, 4, 1 + i));
        t.addAnswer(3, 0, QDate(2024, 4, 1 + i));
    }
    Session s(t, tokyo(2024, 5, 1));
    s.window->PageControl1()->setCurrentIndex(kHistoryTab);
    s.window->session().tblAnsRecord().moveTo(2); // the second answer to question 2
    QCOMPARE(text(s.w(), "dbeAnsRecordID"), QStringLiteral("2"));
    click(s.w(), "Button31");
    QCOMPARE(idsOf(s.window->session().qryQuestSelect()), QList<qint64>{2});
    QCOMPARE(text(s.w(), "edtRC"), QStringLiteral("1"));
    QCOMPARE(text(s.w(), "edtSall"), QStringLiteral("1"));
    QCOMPARE(text(s.w(), "edtSnow"), QStringLiteral("1"));
    QCOMPARE(text(s.w(), "dbeID"), QStringLiteral("2"));
    // With a single question selected, Button2 is disabled and Button1 stays enabled. Other tests
    // use the state of Button2 as a sign that the selection holds just one question.
    QVERIFY(!control(s.w(), "Button2")->isEnabled());
    QVERIFY(control(s.w(), "Button1")->isEnabled());
    QCOMPARE(s.window->PageControl1()->currentIndex(), kHistoryTab); // the page in front stays
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::jumpFromKeyPoints()
{
    TempDb t;
    pointRows(t);
    Session s(t, tokyo(2024, 5, 1));
    // Row 2 in the order 3, 1, 2, so its question ID is also 2.
    s.window->session().qryPointSelect().moveTo(2); // question 2
    click(s.w(), "btnPointSelectDisp");
    QCOMPARE(idsOf(s.window->session().qryQuestSelect()), QList<qint64>{2});
    QCOMPARE(text(s.w(), "edtSall"), QStringLiteral("1"));
    QCOMPARE(text(s.w(), "dbeID"), QStringLiteral("2"));
    QVERIFY(!control(s.w(), "Button2")->isEnabled());
    QCOMPARE(idsOf(s.window->session().qryPointSelect()), (QList<qint64>{3, 1, 2})); // the list stays
}

void TestHistory::jumpFromAnEmptyListDoesNothing()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1));
    chooseItem(s.w(), "rgpPointAll", 2); // nothing is checked: an empty list
    click(s.w(), "btnPointAll");
    const Statement before = s.window->session().qryQuestSelect().statement();
    // An unchanged statement could still have been run again; the count of resets shows that the
    // study list was not refreshed at all.
    QSignalSpy studied(&s.window->session().qryQuestSelect(), &Dataset::resetDone);
    for (const char *button : {"btnPointSelectDisp", "Button31"}) { // the history is empty too
        click(s.w(), button);
        QCOMPARE(s.window->session().qryQuestSelect().statement(), before);
        QCOMPARE(studied.count(), 0);
        // Both questions of the opening selection are still there, and Button2 is still enabled.
        QCOMPARE(text(s.w(), "edtSall"), QStringLiteral("2"));
        QVERIFY(control(s.w(), "Button2")->isEnabled());
    }
    QCOMPARE(s.log.texts, QStringList());
}

void TestHistory::menuSelectionGoesThroughTheSamePath()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1));
    // Narrows the study list to one question first, so that the menu selection has something to
    // undo: afterwards the count must be back at 2 and Button2 enabled.
    s.window->session().jumpToQuestion(2);
    QVERIFY(!control(s.w(), "Button2")->isEnabled());
    chooseItem(s.w(), "rgpAll", 3);
    click(s.w(), "Button8");
    QCOMPARE(text(s.w(), "edtSall"), QStringLiteral("2"));
    QCOMPARE(text(s.w(), "edtRC"), QStringLiteral("2"));
    QVERIFY(control(s.w(), "Button2")->isEnabled());

    // A failing jump is reported; the selection is then empty, as after any failing selection.
    s.window->session().database()->exec(Statement("ALTER TABLE qbpm RENAME TO qbpm_gone"));
    // The table has been renamed, so the jump's query fails. guarded turns the failure into a
    // critical message, which the session's log records, instead of letting it leave the test.
    guarded(s.w(), [&] { s.window->session().jumpToQuestion(1); });
    QCOMPARE(s.log.criticals().size(), 1);
    QCOMPARE(s.window->session().qryQuestSelect().recordCount(), 0);
}

QTEST_MAIN(TestHistory)
#include "test_history.moc"
