// Correct-rate pages and the menu's category statistics panel, driven through the real window offscreen on
// a fixed clock: what the grids, charts and panel show at start-up and after an answer.
#include "fixtures.h"

#include "core/selection/statements.h"
#include "core/stats/lastanswercounts.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/answer/marks.h"
#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "ui/stats/ratebanddelegate.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/zoomchartview.h"

#include <QAbstractItemModelTester>
#include <QChart>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

constexpr int kStudyTab = 1;
const QDate kDay1(2024, 4, 30);
const QDate kDay2(2024, 5, 1);

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// The background the learner sees in a cell, sampled inside its top-left corner (clear of the text).
QColor cellBackground(QTableView *grid, int row, int column)
{
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    const QImage image = grid->viewport()->grab().toImage();
    return image.pixelColor(rect.left() + 2, rect.top() + 2);
}

// The texts the chart draws as visible labels (axis numbers, titles), as the learner reads them.
QStringList chartTexts(QChart *chart)
{
    QStringList out;
    for (QGraphicsItem *item : chart->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            out << text->toPlainText();
    return out;
}

// How often each of the numbers appears whole among the chart's texts.
QMap<int, int> numbersShown(QChart *chart)
{
    QMap<int, int> out;
    for (const QString &t : chartTexts(chart)) {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok)
            ++out[n];
    }
    return out;
}

QColor base(QWidget *root, const char *name)
{
    return control(root, name)->palette().color(QPalette::Base);
}

// The window on a database, shown offscreen.
struct Session : WindowSession
{
    using WindowSession::WindowSession;
    QTableView *grid(const char *name) const
    {
        auto *grid = control<QTableView>(w(), name);
        showPageOf(*window, grid);
        return grid;
    }
    // Answers the study page's current question with a letter ("ア" is right in every fixture).
    void answer(const QString &letter)
    {
        window->PageControl1()->setCurrentIndex(kStudyTab);
        control<QComboBox>(w(), "cbxAns")->setCurrentIndex(kLetters.indexOf(letter));
        click(w(), "Button1");
    }
    QString panel(const char *pattern, int n) const
    {
        return control<QLineEdit>(w(), qPrintable(QString::fromLatin1(pattern).arg(n)))->text();
    }
    QColor rateColour(int n) const { return base(w(), qPrintable(QStringLiteral("edtok%1rate").arg(n))); }
    // Button14 sits hidden in the disabled panel: no learner can press it, so its signal is sent.
    void button14() const
    {
        QMetaObject::invokeMethod(control<QPushButton>(w(), "Button14"), "clicked");
    }
};

// Answers a question `answers` times, `wrong` of them wrong, on one day, in one transaction.
void answerMany(TempDb &t, int id, int answers, int wrong, const QDate &day)
{
    t.db().transaction([&] {
        for (int i = 0; i < answers; ++i)
            t.answer(id, i < wrong ? 1 : 0, day);
    });
}

QColor defaultBase()
{
    return QLineEdit().palette().color(QPalette::Base);
}

} // namespace

class TestRatePages : public QObject
{
    Q_OBJECT

private slots:
    void gridsPaintRowsInTheirBand_data();
    void gridsPaintRowsInTheirBand();
    void questionRateIsShownUnrounded_data();
    void questionRateIsShownUnrounded();
    void selectedQuestionRowKeepsTheHighlight();
    void currentRowsAfterStartUp();
    void questionOrderDiffersAfterAnAnswer();
    void answersMoveTheirQuestionsRow();
    void button17JumpsToTheSelectedQuestion();
    void newAnswerDayAppendsTheLastRow();
    void sameDayAnswerUpdatesTheLastRow();
    void chartsOnAnEmptyHistory();
    void categoryChartShowsOnePointPerCategory();
    void dailyChartZoomsAndRestores();
    void dailyChartShowsItsAxesAndPassLine_data();
    void dailyChartShowsItsAxesAndPassLine();
    void categoryChartKeepsPointsClearOfTheFrame();
    void currentCellIsFramedAndReadable_data();
    void currentCellIsFramedAndReadable();
    void examNamesAreWhole();
    void examRowsTakeTheirPlaceAfterAnAnswerAndAnUndo();
    void panelTextsFitTheirBoxes();
    void panelWithNothingAnswered();
    void panelRates_data();
    void panelRates();
    void panelTotalCountsEveryQuestionOnce();
    void panelMovesWithEachAnswer_data();
    void panelMovesWithEachAnswer();
    void panelRowKeepsAnEarlierColour();
};

// One question answered 100 times with `rate` right gives that whole rate in every grid; a second question
// answered wrong once, the day before, in a newer exam and a lower category, holds the current rows.
void TestRatePages::gridsPaintRowsInTheirBand_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("59") << 59 << kLowBandColour;
    QTest::newRow("60") << 60 << kMiddleBandColour;
    QTest::newRow("69") << 69 << kMiddleBandColour;
    QTest::newRow("70") << 70 << kPassBandColour;
    QTest::newRow("100") << 100 << kPassBandColour;
}

void TestRatePages::gridsPaintRowsInTheirBand()
{
    QFETCH(int, rate);
    QFETCH(QColor, colour);
    TempDb t;
    t.addQuestion(1, QStringLiteral("2004年プロマネ"), 1, 14);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 1);
    t.answer(2, 1, kDay1);
    answerMany(t, 1, 100, 100 - rate, kDay2);
    Session s(t, tokyo(2024, 5, 1, 20));

    // The per-question grid: row 0 (rate 0) is selected, row 1 is painted in every cell.
    QTableView *quest = s.grid("dbgQuestCRate");
    QCOMPARE(cell(quest, 1, 0), QStringLiteral("1"));
    QCOMPARE(cell(quest, 1, 8), QString::number(rate));
    for (int column : {0, 4, 8})
        QCOMPARE(cellBackground(quest, 1, column), colour);

    // The other grids: the row with the whole rate, every cell, and in the per-day grid the current row
    // (the latest day) with its focused cell on the band too.
    for (const auto &[name, rateColumn] : {std::pair{"dbgMcatCRate", 6}, {"dbgExamCRate", 4}, {"dbgAnsDateCRate", 4}}) {
        QTableView *grid = s.grid(name);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 1, rateColumn), QString::number(rate));
        for (int column = 0; column <= rateColumn; ++column)
            QVERIFY2(cellBackground(grid, 1, column) == colour, name);
        QCOMPARE(cellBackground(grid, 0, 0), kLowBandColour);
    }
    QTableView *days = s.grid("dbgAnsDateCRate");
    QCOMPARE(days->currentIndex().row(), 1);
    QVERIFY(days->selectionModel()->isSelected(days->currentIndex()));
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::questionRateIsShownUnrounded_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("2 of 3") << 3 << 1 << "66.67" << kMiddleBandColour;
    QTest::newRow("1 of 2") << 2 << 1 << "50" << kLowBandColour;
    QTest::newRow("87 of 125") << 125 << 38 << "69.6" << kPassBandColour; // 69.6 counts as 70
}

void TestRatePages::questionRateIsShownUnrounded()
{
    QFETCH(int, answers);
    QFETCH(int, wrong);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(2, 1, kDay2); // rate 0: the first, selected row
    answerMany(t, 1, answers, wrong, kDay2);
    Session s(t, tokyo(2024, 5, 1, 20));
    QTableView *quest = s.grid("dbgQuestCRate");
    QCOMPARE(cell(quest, 1, 0), QStringLiteral("1"));
    QCOMPARE(cell(quest, 1, 8), shown);
    QCOMPARE(cellBackground(quest, 1, 8), colour);
    // Every other grid shows the rate rounded to a whole number.
    QCOMPARE(cell(s.grid("dbgExamCRate"), 0, 4), QString::number(qRound((answers - wrong) * 100.0 / (answers + 1))));
}

void TestRatePages::selectedQuestionRowKeepsTheHighlight()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 1, kDay2); // rate 0
    t.answer(2, 0, kDay2); // rate 100
    Session s(t, tokyo(2024, 5, 1, 20));
    QTableView *quest = s.grid("dbgQuestCRate");
    const QColor highlight = quest->palette().color(QPalette::Active, QPalette::Highlight);
    QCOMPARE(cellBackground(quest, 0, 3), highlight);
    QCOMPARE(cellBackground(quest, 1, 3), kPassBandColour);

    QTest::mouseClick(quest->viewport(), Qt::LeftButton, {}, quest->visualRect(quest->model()->index(1, 3)).center());
    QCOMPARE(cellBackground(quest, 0, 3), kLowBandColour);
    QCOMPARE(cellBackground(quest, 1, 3), highlight);
    // The fields under "選択中の問題" follow the selection.
    QCOMPARE(control<QLineEdit>(s.w(), "dbeMisID")->text(), QStringLiteral("2"));
}

void TestRatePages::currentRowsAfterStartUp()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 5, 3, QStringLiteral("キャッシュ"));
    t.addQuestion(2, QStringLiteral("2009年プロマネ2"), 9, 14, QStringLiteral("EVM"));
    t.answer(1, 0, kDay1);
    t.answer(2, 1, kDay2);
    Session s(t, tokyo(2024, 5, 2, 8));
    QCOMPARE(s.window->session().qryQuestCRate().position(), 0);
    QCOMPARE(s.window->session().qryMcatCRate().position(), 0);
    QCOMPARE(s.window->session().qryExamCRate().position(), 0);
    QCOMPARE(s.window->session().qryAnsDateCRate().position(), 1);
    QTableView *days = s.grid("dbgAnsDateCRate");
    QCOMPARE(days->currentIndex().row(), 1);
    QCOMPARE(cell(days, 1, 0), QStringLiteral("2024/05/01"));
    // The weakest question first, and its fields shown.
    QStringList fields;
    for (const char *name : {"dbeMisID", "DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"})
        fields << control<QLineEdit>(s.w(), name)->text();
    QCOMPARE(fields, QStringList({"2", "2009年プロマネ2", "9", "プロジェクトマネジメント", "EVM"}));
    QVERIFY(control(s.w(), "Button16")->isHidden());
    QVERIFY(!control(s.w(), "Button17")->isHidden());
}

// Questions that tie on rate, correct answers and category are listed by keyword at start-up and by
// Button16, but by ID after an answer.
void TestRatePages::questionOrderDiffersAfterAnAnswer()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 1); // answered on the study page
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 14, QStringLiteral("b"));
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 3, 14, QStringLiteral("a"));
    t.answer(2, 0, kDay1);
    t.answer(3, 0, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    auto ids = [&] {
        QStringList out;
        QueryDataset &rates = s.window->session().qryQuestCRate();
        rates.walk([&](int row) { out << rates.value(row, 0).toString(); });
        return out;
    };
    QCOMPARE(ids(), QStringList({"3", "2"}));
    s.answer(QStringLiteral("イ"));
    QCOMPARE(ids(), QStringList({"1", "2", "3"}));
    control<QPushButton>(s.w(), "Button16")->click();
    QCOMPARE(ids(), QStringList({"1", "3", "2"}));
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::answersMoveTheirQuestionsRow()
{
    // From the second answer on, only the answered question's row moves to its new place.
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 14, QStringLiteral("b"));
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 3, 14, QStringLiteral("a"));
    t.answer(2, 1, kDay1); // wrong
    t.answer(3, 1, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QTableView *quest = s.grid("dbgQuestCRate");
    QAbstractItemModelTester tester(quest->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto ids = [&] {
        QStringList out;
        for (int row = 0; row < quest->model()->rowCount(); ++row)
            out << cell(quest, row, 0);
        return out;
    };
    s.answer(QStringLiteral("ア")); // question 1, 100 %
    QCOMPARE(ids(), QStringList({"2", "3", "1"}));
    click(s.w(), "Button2");
    s.answer(QStringLiteral("ア")); // question 2, 1 of 2
    QCOMPARE(ids(), QStringList({"3", "2", "1"}));
    click(s.w(), "Button2");
    s.answer(QStringLiteral("ア")); // question 3, 1 of 2: equal to question 2, which has the lower id
    QCOMPARE(ids(), QStringList({"2", "3", "1"}));
    QCOMPARE(cell(quest, 1, 8), QStringLiteral("50"));
    // The grid and the fields beside it stand on the first row, as after reading the rates afresh.
    QCOMPARE(s.window->session().qryQuestCRate().position(), 0);
    QCOMPARE(control<QLineEdit>(s.w(), "dbeMisID")->text(), QStringLiteral("2"));
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::button17JumpsToTheSelectedQuestion()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 1, kDay2);
    t.answer(2, 0, kDay2);
    Session s(t, tokyo(2024, 5, 1, 20));
    QTableView *quest = s.grid("dbgQuestCRate");
    QTest::mouseClick(quest->viewport(), Qt::LeftButton, {}, quest->visualRect(quest->model()->index(1, 1)).center());
    click(s.w(), "Button17");
    // The study page then holds that question alone.
    QueryDataset &selection = s.window->session().qryQuestSelect();
    QCOMPARE(selection.recordCount(), 1);
    QCOMPARE(selection.text(mirevo::selection::list::kId), QStringLiteral("2"));
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::newAnswerDayAppendsTheLastRow()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 0, kDay1);
    t.answer(2, 1, kDay1);
    // Just after midnight in Japan: still the day before in UTC, the new day for the learner.
    Session s(t, tokyo(2024, 5, 1, 0, 0, 20));
    QTableView *days = s.grid("dbgAnsDateCRate");
    QAbstractItemModelTester tester(days->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto *line = control<ZoomChartView>(s.w(), "DBChart2")->chart()->findChild<QLineSeries *>(QStringLiteral("Series2"));
    QVERIFY(line);
    QCOMPARE(line->count(), 1);

    s.answer(QStringLiteral("ア"));
    QCOMPARE(line->count(), 1); // drawn again only when its page is shown
    s.grid("dbgAnsDateCRate");
    QCOMPARE(days->model()->rowCount(), 2);
    QCOMPARE(cell(days, 1, 0), QStringLiteral("2024/05/01"));
    QCOMPARE(cell(days, 1, 4), QStringLiteral("100"));
    QCOMPARE(days->currentIndex().row(), 1);
    QCOMPARE(s.window->session().qryAnsDateCRate().position(), 1);
    QCOMPARE(line->count(), 2);
    QCOMPARE(line->at(1), QPointF(1, 100));
    QCOMPARE(line->at(0), QPointF(0, 50));
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::sameDayAnswerUpdatesTheLastRow()
{
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 0, kDay2);
    Session s(t, tokyo(2024, 5, 1, 22));
    s.answer(QStringLiteral("イ"));
    QTableView *days = s.grid("dbgAnsDateCRate");
    QCOMPARE(days->model()->rowCount(), 1);
    QCOMPARE(cell(days, 0, 1), QStringLiteral("2"));
    QCOMPARE(cell(days, 0, 4), QStringLiteral("50"));
    auto *line = control<ZoomChartView>(s.w(), "DBChart2")->chart()->findChild<QLineSeries *>(QStringLiteral("Series2"));
    QCOMPARE(line->count(), 1);
    QCOMPARE(line->at(0), QPointF(0, 50));
    QCOMPARE(cell(s.grid("dbgQuestCRate"), 0, 8), QStringLiteral("50"));
}

void TestRatePages::chartsOnAnEmptyHistory()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QChart *categories = control<ZoomChartView>(s.w(), "DBChart1")->chart();
    QCOMPARE(categories->findChild<QScatterSeries *>(QStringLiteral("Series3"))->count(), 0);
    QCOMPARE(categories->findChild<QLineSeries *>(QStringLiteral("Series1"))->count(), 25);
    QChart *days = control<ZoomChartView>(s.w(), "DBChart2")->chart();
    QCOMPARE(days->findChild<QLineSeries *>(QStringLiteral("Series2"))->count(), 0);
    QCOMPARE(days->findChild<QLineSeries *>(QStringLiteral("Series4"))->count(), 0);
    for (const char *name : {"dbgQuestCRate", "dbgMcatCRate", "dbgExamCRate", "dbgAnsDateCRate"})
        QCOMPARE(s.grid(name)->model()->rowCount(), 0);
    QCOMPARE(control<QLineEdit>(s.w(), "dbeMisID")->text(), QString());
    QCOMPARE(s.log.texts, QStringList());
}

void TestRatePages::categoryChartShowsOnePointPerCategory()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 3);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 14);
    answerMany(t, 1, 3, 1, kDay2); // 67
    answerMany(t, 2, 4, 3, kDay2); // 25
    Session s(t, tokyo(2024, 5, 1, 20));
    auto *points = control<ZoomChartView>(s.w(), "DBChart1")->chart()->findChild<QScatterSeries *>(QStringLiteral("Series3"));
    QCOMPARE(points->points(), QList<QPointF>({{67, 3}, {25, 14}}));
    // An answer moves the category's point.
    s.answer(QStringLiteral("ア"));
    QCOMPARE(points->points(), QList<QPointF>({{75, 3}, {25, 14}}));
}

void TestRatePages::dailyChartZoomsAndRestores()
{
    TempDb t;
    t.addQuestion(1);
    for (int d = 1; d <= 5; ++d)
        t.answer(1, d % 2, QDate(2024, 4, d));
    Session s(t, tokyo(2024, 5, 1, 20));
    auto *view = control<ZoomChartView>(s.w(), "DBChart2");
    showPageOf(*s.window, view);
    const QRectF plot = view->chart()->plotArea();
    const QPoint from(int(plot.left() + plot.width() / 3), int(plot.center().y()));
    // One pixel to the right is a zoom; dragging back to the left restores.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(1, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(1, 0));
    QVERIFY(view->chart()->isZoomed());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    QTest::mouseMove(view->viewport(), from);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from);
    QVERIFY(!view->chart()->isZoomed());
}

// Both vertical axes number 0 to 100 in tens, and the blue pass line at 70 spans the chart with its
// caption on it, however many days there are.
void TestRatePages::dailyChartShowsItsAxesAndPassLine_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("one day") << 1;
    QTest::newRow("two days") << 2;
    QTest::newRow("forty days") << 40;
}

void TestRatePages::dailyChartShowsItsAxesAndPassLine()
{
    QFETCH(int, days);
    TempDb t;
    t.addQuestion(1);
    t.db().transaction([&] {
        for (int d = 0; d < days; ++d)
            t.answer(1, d % 2, QDate(2024, 3, 1).addDays(d));
    });
    Session s(t, tokyo(2024, 5, 1, 20));
    auto *view = control<ZoomChartView>(s.w(), "DBChart2");
    showPageOf(*s.window, view);
    QApplication::processEvents();
    QChart *chart = view->chart();

    const QMap<int, int> numbers = numbersShown(chart);
    for (int n = 0; n <= 100; n += 10)
        QVERIFY2(numbers.value(n) >= 2, qPrintable(QStringLiteral("%1 shown %2 times").arg(n).arg(numbers.value(n))));
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
        auto *values = qobject_cast<QValueAxis *>(axis);
        QCOMPARE(values->min(), 0.0);
        QCOMPARE(values->max(), 100.0);
        QVERIFY(values->gridLineColor().lightness() > kPassLineColour.lightness());
    }

    auto *pass = chart->findChild<QLineSeries *>(QStringLiteral("Series4"));
    QCOMPARE(pass->pen().color(), kPassLineColour);
    QVERIFY(pass->isVisible());
    QVERIFY(pass->count() >= 2);
    const QRectF plot = chart->plotArea();
    const QPointF from = chart->mapToPosition(pass->at(0), pass);
    const QPointF to = chart->mapToPosition(pass->at(pass->count() - 1), pass);
    QVERIFY2(from.x() <= plot.left() + 1 && to.x() >= plot.right() - 1, qPrintable(QStringLiteral("%1 to %2").arg(from.x()).arg(to.x())));
    QCOMPARE(from.y(), to.y());
    QCOMPARE(from.y(), chart->mapToPosition(QPointF(0, 70), pass).y());

    // The caption sits on the line, inside the plot.
    QLabel *caption = nullptr;
    for (QLabel *label : view->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("70～合格圏"))
            caption = label;
    QVERIFY(caption);
    const QPoint line = view->mapFromScene(chart->mapToScene(from));
    QVERIFY2(qAbs(caption->geometry().bottom() - line.y()) <= 4,
             qPrintable(QStringLiteral("caption bottom %1, line %2").arg(caption->geometry().bottom()).arg(line.y())));
    QVERIFY(caption->geometry().left() >= view->mapFromScene(chart->mapToScene(plot.topLeft())).x());
}

// Diamonds at 0 % on row 1 and at 100 % on row 23 are drawn whole inside the plot's frame, and the
// axes still number 0 to 100 and 1 to 23.
void TestRatePages::categoryChartKeepsPointsClearOfTheFrame()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 23);
    t.answer(1, 1, kDay2);
    t.answer(2, 0, kDay2);
    Session s(t, tokyo(2024, 5, 1, 20));
    auto *view = control<ZoomChartView>(s.w(), "DBChart1");
    showPageOf(*s.window, view);
    QApplication::processEvents();
    QChart *chart = view->chart();
    auto *points = chart->findChild<QScatterSeries *>(QStringLiteral("Series3"));
    QCOMPARE(points->points(), QList<QPointF>({{0, 1}, {100, 23}}));

    // A diamond reaches half its diagonal from its centre; the frame's pen covers half its width inside.
    const double reach = points->markerSize() / std::sqrt(2.0) + chart->plotAreaBackgroundPen().widthF() / 2;
    const QRectF plot = chart->plotArea();
    const QPointF topLeft = chart->mapToPosition(points->at(0), points);
    const QPointF bottomRight = chart->mapToPosition(points->at(1), points);
    QVERIFY2(topLeft.x() - plot.left() >= reach && topLeft.y() - plot.top() >= reach,
             qPrintable(QStringLiteral("%1,%2 in %3,%4").arg(topLeft.x()).arg(topLeft.y()).arg(plot.left()).arg(plot.top())));
    QVERIFY(plot.right() - bottomRight.x() >= reach && plot.bottom() - bottomRight.y() >= reach);

    const QMap<int, int> numbers = numbersShown(chart);
    for (int n = 0; n <= 100; n += 10)
        QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
    for (int n = 1; n <= 23; ++n)
        QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
    QVERIFY(!numbers.contains(-1) && !numbers.contains(24) && !numbers.contains(110));
}

// The selected cell of the per-category, per-exam and per-day grids keeps its row's band and dark text
// inside a frame; text reads at 4.5:1 or more in every band, selected or not.
void TestRatePages::currentCellIsFramedAndReadable_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("low") << 40 << kLowBandColour;
    QTest::newRow("middle") << 65 << kMiddleBandColour;
    QTest::newRow("pass") << 90 << kPassBandColour;
}

void TestRatePages::currentCellIsFramedAndReadable()
{
    QFETCH(int, rate);
    QFETCH(QColor, colour);
    TempDb t;
    t.addQuestion(1, QStringLiteral("2004年プロマネ"), 1, 14);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 1);
    t.answer(2, 1, kDay1);
    answerMany(t, 1, 100, 100 - rate, kDay2);
    Session s(t, tokyo(2024, 5, 1, 20));

    for (const char *name : {"dbgMcatCRate", "dbgExamCRate", "dbgAnsDateCRate"}) {
        QTableView *grid = s.grid(name);
        const QModelIndex current = grid->model()->index(1, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(current).center());
        QCOMPARE(grid->currentIndex(), current);
        QVERIFY(grid->selectionModel()->isSelected(current));

        for (const bool selected : {false, true}) {
            const RateBandDelegate::Look look = RateBandDelegate::look(rateBand(rate), selected, grid->palette());
            QCOMPARE(look.background, colour);
            QVERIFY2(contrastRatio(look.text, look.background) >= 4.5, name);
            QCOMPARE(look.frame.isValid(), selected);
        }

        // On screen: the band inside, the frame round it, and text as dark as the colours say.
        const QImage image = grid->viewport()->grab().toImage();
        const QRect cellRect = grid->visualRect(current);
        QCOMPARE(image.pixelColor(cellRect.left() + RateBandDelegate::kFrameWidth + 1, cellRect.top() + RateBandDelegate::kFrameWidth + 1), colour);
        QCOMPARE(image.pixelColor(cellRect.left(), cellRect.center().y()), kCurrentCellFrame);
        QCOMPARE(image.pixelColor(cellRect.center().x(), cellRect.top()), kCurrentCellFrame);
        const QRect other = grid->visualRect(grid->model()->index(1, 1));
        QVERIFY(image.pixelColor(other.left() + 1, other.center().y()) != kCurrentCellFrame);
        double strongest = 1;
        const QRect inside = cellRect.adjusted(3, 3, -3, -3);
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), colour));
        QVERIFY2(strongest >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(name).arg(strongest)));
    }
    QCOMPARE(s.log.texts, QStringList());
}

// The per-exam grid shows every exam name whole with its questions, so the papers of one year read apart.
void TestRatePages::examNamesAreWhole()
{
    TempDb t;
    const QStringList exams{QStringLiteral("2023年プロマネ1"), QStringLiteral("2023年プロマネ2"),
                            QStringLiteral("2004年プロマネ")};
    for (int i = 0; i < exams.size(); ++i) {
        t.addQuestion(i + 1, exams[i], 1, 14);
        t.answer(i + 1, 0, kDay2);
    }
    Session s(t, tokyo(2024, 5, 1, 20));
    QTableView *grid = s.grid("dbgExamCRate");
    QCOMPARE(grid->model()->rowCount(), 3);
    const int room = grid->columnWidth(0) - 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const QStringList shown{QStringLiteral("2023年プロマネ2（1問）"), QStringLiteral("2023年プロマネ1（1問）"),
                            QStringLiteral("2004年プロマネ（1問）")};
    for (int row = 0; row < 3; ++row) {
        const QString name = cell(grid, row, 0);
        QCOMPARE(name, shown[row]);
        QVERIFY2(grid->fontMetrics().horizontalAdvance(name) <= room, qPrintable(name));
    }
    // The figures keep their columns within the grid.
    int total = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        total += grid->columnWidth(column);
    QVERIFY(total <= grid->viewport()->width());
}

// A first answer to a newer paper puts its row above the older one, the learner's own exam staying last;
// taking the answer back takes the row out again. Each row shows the exam's questions beside its name.
void TestRatePages::examRowsTakeTheirPlaceAfterAnAnswerAndAnUndo()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2024年プロマネ2"), 1, 14); // the study page's first question
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(3, QStringLiteral("自作問題"), 1, 14);
    t.addQuestion(4, QStringLiteral("2023年プロマネ1"), 2, 14);
    t.answer(2, 1, kDay1);
    t.answer(3, 0, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QTableView *grid = s.grid("dbgExamCRate");
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto rows = [&] {
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << cell(grid, row, 0) + u' ' + cell(grid, row, 4);
        return out;
    };
    QCOMPARE(rows(), QStringList({"2023年プロマネ1（2問） 0", "自作問題（1問） 100"}));

    s.answer(QStringLiteral("ア"));
    QCOMPARE(rows(), QStringList({"2024年プロマネ2（1問） 100", "2023年プロマネ1（2問） 0", "自作問題（1問） 100"}));
    QCOMPARE(s.window->session().qryExamCRate().position(), 0);

    click(s.w(), "btnUndoAnswer");
    QCOMPARE(rows(), QStringList({"2023年プロマネ1（2問） 0", "自作問題（1問） 100"}));
    QCOMPARE(s.log.texts, QStringList());
}

// Every text of the menu's category panel fits its box: one line across, or the lines it wraps to.
void TestRatePages::panelTextsFitTheirBoxes()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *panel = control(s.w(), "Panel7");
    int checked = 0;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // A category's dashes only lead the eye to its figures: the name must be whole, not every dash.
        QString text = label->text();
        while (text.endsWith(u'-'))
            text.chop(1);
        if (text.isEmpty() || label->isHidden())
            continue;
        const QRect room = label->contentsRect();
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3 in %4x%5").arg(text).arg(needed.width())
                                    .arg(needed.height()).arg(room.width()).arg(room.height())));
        } else {
            QVERIFY2(metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height() + 2,
                     qPrintable(QStringLiteral("%1 needs %2 in %3").arg(text)
                                    .arg(metrics.horizontalAdvance(text)).arg(room.width())));
        }
        ++checked;
    }
    QVERIFY(checked > 30);
}

void TestRatePages::panelWithNothingAnswered()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 1);
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 3, 23);
    Session s(t, tokyo(2024, 5, 1, 9));
    const QColor white = defaultBase();
    for (int n = 1; n <= 24; ++n) {
        const QString all = n == 1 || n == 24 ? (n == 24 ? "3" : "2") : (n == 23 ? "1" : "0");
        QCOMPARE(s.panel("edt%1all", n), all);
        QCOMPARE(s.panel("edt%1ans", n), QStringLiteral("0"));
        QCOMPARE(s.panel("edt%1ok", n), QStringLiteral("0"));
        QCOMPARE(s.panel("edtok%1rate", n), QStringLiteral("0"));
        QCOMPARE(s.rateColour(n), white);
    }
    QVERIFY(!control(s.w(), "Panel7")->isEnabled());
    QVERIFY(control(s.w(), "Button14")->isHidden());
    QCOMPARE(base(s.w(), "Edit1"), kLowBandColour);
    QCOMPARE(base(s.w(), "Edit2"), kMiddleBandColour);
    QCOMPARE(base(s.w(), "Edit3"), kPassSwatchColour);
}

// Rates of the last answers, rounded half to even, in their band; all wrong is "0" in the low band.
void TestRatePages::panelRates_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("all wrong") << 3 << 0 << "0" << kLowBandColour;
    QTest::newRow("1 of 8") << 8 << 1 << "12" << kLowBandColour;
    QTest::newRow("3 of 8") << 8 << 3 << "38" << kLowBandColour;
    QTest::newRow("5 of 8") << 8 << 5 << "62" << kMiddleBandColour;
    QTest::newRow("2 of 3") << 3 << 2 << "67" << kMiddleBandColour;
    QTest::newRow("1 of 3") << 3 << 1 << "33" << kLowBandColour;
    QTest::newRow("7 of 10") << 10 << 7 << "70" << kPassBandColour;
    QTest::newRow("all right") << 2 << 2 << "100" << kPassBandColour;
}

void TestRatePages::panelRates()
{
    QFETCH(int, answered);
    QFETCH(int, correct);
    QFETCH(QString, rate);
    QFETCH(QColor, colour);
    TempDb t;
    for (int id = 1; id <= answered + 1; ++id) {
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 9);
        if (id <= answered) // the last one is never answered: counted in 問題数 only
            t.answer(id, id <= correct ? 0 : 1, kDay1);
    }
    Session s(t, tokyo(2024, 5, 1, 9));
    for (int n : {9, 24}) {
        QCOMPARE(s.panel("edt%1all", n), QString::number(answered + 1));
        QCOMPARE(s.panel("edt%1ans", n), QString::number(answered));
        QCOMPARE(s.panel("edt%1ok", n), QString::number(correct));
        QCOMPARE(s.panel("edtok%1rate", n), rate);
        QCOMPARE(s.rateColour(n), colour);
    }
}

// The total is its own count: a question outside the 23 categories counts there only, and the total
// rate is total right over total answered, not the rows' average.
void TestRatePages::panelTotalCountsEveryQuestionOnce()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 2);
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 3, 2);
    t.addQuestion(4, QStringLiteral("2023年プロマネ1"), 4, 2);
    t.addQuestion(5, QStringLiteral("2023年プロマネ1"), 5, 5);
    t.db().exec(Statement("UPDATE qbpm SET CATEGORY='その他' WHERE ID=5"));
    t.answer(1, 0, kDay1);
    t.answer(2, 1, kDay1);
    t.answer(3, 1, kDay1);
    t.answer(4, 1, kDay1);
    t.answer(5, 1, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QCOMPARE(s.panel("edtok%1rate", 1), QStringLiteral("100"));
    QCOMPARE(s.panel("edtok%1rate", 2), QStringLiteral("0"));
    QCOMPARE(s.panel("edt%1all", 5), QStringLiteral("0"));
    QCOMPARE(s.panel("edt%1ans", 5), QStringLiteral("0"));
    QCOMPARE(s.panel("edt%1all", 24), QStringLiteral("5"));
    QCOMPARE(s.panel("edt%1ans", 24), QStringLiteral("5"));
    QCOMPARE(s.panel("edt%1ok", 24), QStringLiteral("1"));
    QCOMPARE(s.panel("edtok%1rate", 24), QStringLiteral("20"));
    QCOMPARE(s.rateColour(24), kLowBandColour);
}

// An answer moves its question from its previous mark to the new one: the panel then reads as a fresh
// count of the last answers would.
void TestRatePages::panelMovesWithEachAnswer_data()
{
    QTest::addColumn<QString>("previous"); // "" never answered, or the mark
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QStringList>("row14"); // all, answered, correct, rate
    QTest::newRow("first answer, right") << "" << "ア" << QStringList{"2", "2", "2", "100"};
    QTest::newRow("first answer, wrong") << "" << "イ" << QStringList{"2", "2", "1", "50"};
    QTest::newRow("right, then wrong") << "○" << "イ" << QStringList{"2", "2", "1", "50"};
    QTest::newRow("wrong, then right") << "×" << "ア" << QStringList{"2", "2", "2", "100"};
    QTest::newRow("wrong again") << "×" << "イ" << QStringList{"2", "2", "1", "50"};
}

void TestRatePages::panelMovesWithEachAnswer()
{
    QFETCH(QString, previous);
    QFETCH(QString, letter);
    QFETCH(QStringList, row14);
    TempDb t;
    t.addQuestion(1); // category 14, answered on the study page
    t.addQuestion(2);
    t.answer(2, 0, kDay1);
    if (!previous.isEmpty())
        t.answer(1, previous == kRight ? 0 : 1, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    s.answer(letter);
    QCOMPARE(s.log.texts, QStringList());
    QStringList shown;
    for (const char *pattern : {"edt%1all", "edt%1ans", "edt%1ok", "edtok%1rate"})
        shown << s.panel(pattern, 14);
    QCOMPARE(shown, row14);
    for (const char *pattern : {"edt%1all", "edt%1ans", "edt%1ok", "edtok%1rate"})
        QCOMPARE(s.panel(pattern, 24), s.panel(pattern, 14));

    // A fresh count from the database reads the same.
    s.button14();
    QStringList counted;
    for (const char *pattern : {"edt%1all", "edt%1ans", "edt%1ok", "edtok%1rate"})
        counted << s.panel(pattern, 14);
    QCOMPARE(counted, row14);
}

// A row with nothing answered shows "0" and keeps the colour an earlier refresh gave it.
void TestRatePages::panelRowKeepsAnEarlierColour()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 7);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 8);
    t.answer(1, 0, kDay1);
    t.answer(2, 0, kDay1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QCOMPARE(s.rateColour(7), kPassBandColour);
    // The bank tool takes question 1 out of category 7 while the window is open; the panel is counted again.
    s.t.reopen();
    s.t.db().exec(Statement("UPDATE qbpm SET CATEGORY='システム企画', category_number=18 WHERE ID=1"));
    s.button14();
    QCOMPARE(s.panel("edt%1ans", 7), QStringLiteral("0"));
    QCOMPARE(s.panel("edtok%1rate", 7), QStringLiteral("0"));
    QCOMPARE(s.rateColour(7), kPassBandColour);
    QCOMPARE(s.panel("edtok%1rate", 18), QStringLiteral("100"));
    QCOMPARE(s.rateColour(8), kPassBandColour);
}

QTEST_MAIN(TestRatePages)
#include "test_ratepages.moc"
