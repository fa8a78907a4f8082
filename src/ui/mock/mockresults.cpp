/*
 * Shows the outcome of scored papers on the mock exam page. setUpResults prepares the tables, the
 * placeholder texts and, through buildChart, the axes and series; it has to run before showResult
 * and showAttempts, which only refill what it made. showResult writes one scored paper into the
 * labels and tables, then hands over to showReviewed, which takes its question from m_result and
 * loads text and figure from the database. showAttempts rebuilds the history table and the chart's
 * points from the stored attempts. btnMockSelectWrongClick turns the missed questions of m_result
 * into a study selection.
 */
#include "ui/mock/mockexampage.h"

#include "ui_mockexampage.h"

#include "core/answer/marks.h"
#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/stats/forecast.h"
#include "core/storage/database.h"
#include "core/study/answering.h"
#include "ui/widgets/zoomchartview.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/panelsetup.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>

#include <cmath>

// The results of the scored papers: the newest one's score, its categories and questions with their
// explanations, and every attempt in a table and a chart.

namespace mirevo {

namespace {

// In these three enums the order is that of the header lists in setUpResults, so a column added
// here needs its header at the same place there. Counting starts at 0, so the closing name equals
// the number of columns.
enum ReviewColumn { RvNumber, RvId, RvCategory, RvChosen, RvCorrect, RvMark, ReviewColumns };
enum CategoryColumn { CtName, CtQuestions, CtRight, CtRate, CategoryColumns };
enum AttemptColumn { AtDate, AtPaper, AtScore, AtVerdict, AtUsed, AtForecast, AttemptColumns };

// Number and name together, or the bare number when middleCategory finds nothing for it, so a cell
// is filled in either case.
QString categoryName(int number)
{
    const MiddleCategory *c = middleCategory(number);
    return c ? QStringLiteral("%1.%2").arg(number).arg(c->name) : QString::number(number);
}

// Reuses the cell's item if there is one, so refilling a table changes texts instead of allocating
// again. The table owns the item from setItem on. The row must already exist, which is why the
// callers set the row count first. The vertical centring is added here; align carries just the
// horizontal part.
void setCell(QTableWidget *table, int row, int column, const QString &text, Qt::Alignment align = Qt::AlignCenter)
{
    auto *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setText(text);
}

} // namespace

void MockExamPage::setUpResults()
{
    ui->lblMockScore->setFont(uiFont(40, true));
    ui->lblMockUsed->setFont(uiFont(20));
    ui->lblMockResults->setFont(uiFont(20, true));
    ui->lblMockWrong->setFont(uiFont(18));
    ui->resultsLayout->setColumnStretch(0, 5);
    ui->resultsLayout->setColumnStretch(1, 6);
    ui->resultsLayout->setRowStretch(2, 3);
    ui->resultsLayout->setRowStretch(4, 2);

    setUpPanelTable(ui->tblMockCategories,
                    {QStringLiteral("中分類"), QStringLiteral("出題"), QStringLiteral("正解"), QStringLiteral("正解率")},
                    17, CtName);
    setUpPanelTable(ui->tblMockReview,
                    {QStringLiteral("問"), QStringLiteral("ID"), QStringLiteral("中分類"), QStringLiteral("解答"),
                     QStringLiteral("正解"), QStringLiteral("判定")},
                    17, RvCategory);
    setUpPanelTable(ui->dbgMockResults,
                    {QStringLiteral("実施日"), QStringLiteral("問題"), QStringLiteral("得点"), QStringLiteral("合否"), QStringLiteral("所要時間"),
                     QStringLiteral("開始時の合格予測")},
                    17, AtForecast);
    buildChart();
    ui->explainLayout->setStretch(0, 3);
    ui->explainLayout->setStretch(1, 2);
    ui->dbiMockExplainFig->hide();
    ui->lblMockScore->setText(QStringLiteral("まだ模擬試験を受けていません"));
    // The pass line is given as a number of questions, converted from the percentage kPassMark,
    // because the learner counts questions. The minutes come from an integer division of the limit
    // in seconds.
    ui->lblMockUsed->setText(QStringLiteral("「模擬試験を開始」で%1問・%2分の試験が始まります。合格は%3問以上です。\n"
                                            "「問題」で過去の試験を選ぶと、その回の問題を問番号の順に解きます。")
                                 .arg(mock::kPaperQuestions).arg(mock::kTimeLimitSeconds / 60)
                                 .arg(stats::questionsFor(stats::kPassMark)));
}

// The score, categories and table come from the argument, but showReviewed reads m_result. The
// caller therefore has to store the same result in m_result before calling this, or the
// explanation stays empty or belongs to another paper.
void MockExamPage::showResult(const mock::MockResult &result)
{
    const mock::AttemptScore &s = result.score;
    ui->lblMockScore->setText(s.scoreText());
    setColour(ui->lblMockScore, QPalette::WindowText, s.passed() ? kPassLineColour : kPassMarkLineColour);
    // The three strings go in with one call, so a percent sign inside one of them is not taken as
    // the place of another. The minutes then fill %4.
    ui->lblMockUsed->setText(QStringLiteral("%1　%2 実施　所要時間 %3（制限 %4分）")
                                 .arg(s.paperName(), s.started.toString(QStringLiteral("yyyy/MM/dd HH:mm")),
                                      mock::usedText(s.secondsUsed))
                                 .arg(mock::kTimeLimitSeconds / 60));

    // Setting the count first creates the missing rows and also drops those left from a longer
    // earlier result.
    ui->tblMockCategories->setRowCount(int(result.categories.size()));
    for (int row = 0; row < result.categories.size(); ++row) {
        const mock::CategoryScore &c = result.categories[row];
        setCell(ui->tblMockCategories, row, CtName, categoryName(c.category), Qt::AlignLeft);
        setCell(ui->tblMockCategories, row, CtQuestions, QString::number(c.questions));
        setCell(ui->tblMockCategories, row, CtRight, QString::number(c.right));
        // 100.0 makes this a floating-point division, rounded at the end: 2 right of 3 gives 66.67
        // and shows 67%. It expects a listed category to have at least one question.
        setCell(ui->tblMockCategories, row, CtRate, QStringLiteral("%1%").arg(std::lround(100.0 * c.right / c.questions)));
    }

    ui->tblMockReview->setRowCount(int(result.questions.size()));
    int wrong = 0;
    for (int row = 0; row < result.questions.size(); ++row) {
        const mock::AttemptQuestion &q = result.questions[row];
        setCell(ui->tblMockReview, row, RvNumber, QString::number(q.position));
        setCell(ui->tblMockReview, row, RvId, QString::number(q.id));
        setCell(ui->tblMockReview, row, RvCategory, categoryName(q.category), Qt::AlignLeft);
        setCell(ui->tblMockReview, row, RvChosen, q.answered() ? q.chosen : QStringLiteral("未解答"));
        setCell(ui->tblMockReview, row, RvCorrect, q.correct);
        setCell(ui->tblMockReview, row, RvMark, q.right() ? kRight : kWrong);
        ui->tblMockReview->item(row, RvMark)->setForeground(q.right() ? QColor(Qt::blue) : QColor(Qt::red));
        // Counts with the same right() test that btnMockSelectWrongClick collects by, so the
        // number in the label matches the questions the button selects.
        wrong += q.right() ? 0 : 1;
    }
    ui->lblMockWrong->setText(wrong ? QStringLiteral("間違い・未解答 %1問").arg(wrong)
                                    : QStringLiteral("全問正解です"));
    ui->btnMockSelectWrong->setEnabled(wrong > 0);
    // Emptied here as well as in showReviewed, because a result without questions never gets that
    // far and would keep the previous explanation on screen.
    ui->dbmMockExplain->clear();
    ui->dbiMockExplainFig->clear();
    // The first question's explanation, also when the first row was already the current one.
    if (!result.questions.isEmpty()) {
        ui->tblMockReview->setCurrentCell(0, RvNumber);
        showReviewed(0);
    }
}

// The row is both the table row and the index into m_result->questions, as showResult fills them
// in the same order. The views are emptied before the checks, so a row of -1 (no current cell) or
// a missing database leaves a blank panel, not the last question.
void MockExamPage::showReviewed(int row)
{
    ui->dbmMockExplain->clear();
    ui->dbiMockExplainFig->clear();
    Database *db = m_session.database();
    if (!m_result || !db || row < 0 || row >= m_result->questions.size())
        return;
    const mock::AttemptQuestion &q = m_result->questions[row];
    guarded(this, [&] {
        // Without texts for this ID the text view stays empty, and the figure is still looked up.
        if (const auto texts = study::loadTexts(*db, q.id))
            ui->dbmMockExplain->setPlainText(QStringLiteral("問%1（ID %2）　正解 %3\n\n%4\n\n【解説】\n%5")
                                                 .arg(q.position)
                                                 .arg(q.id)
                                                 .arg(texts->correct, texts->question, texts->explanation));
        ui->dbiMockExplainFig->setImageData(study::loadFigures(*db, q.id).explanation);
    });
    // The figure was cleared at the top, so the view disappears unless this question brought an
    // image, and the text gets the room.
    ui->dbiMockExplainFig->setVisible(ui->dbiMockExplainFig->hasImage());
}

// Safe to call again after a new attempt: table rows and series points are replaced, not appended.
// Without a database the list stays empty, which empties both.
void MockExamPage::showAttempts()
{
    QList<mock::AttemptScore> all;
    if (Database *db = m_session.database())
        guarded(this, [&] { all = mock::scoredAttempts(*db); });
    ui->dbgMockResults->setRowCount(int(all.size()));
    // The newest attempt on top.
    for (int i = 0; i < all.size(); ++i) {
        // The list is read from its end, as it comes oldest first: with three attempts rows 0, 1
        // and 2 show all[2], all[1] and all[0]. The chart below reads it forwards, so time runs
        // from left to right.
        const mock::AttemptScore &s = all[all.size() - 1 - i];
        setCell(ui->dbgMockResults, i, AtDate, s.started.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        setCell(ui->dbgMockResults, i, AtPaper, s.paperName());
        setCell(ui->dbgMockResults, i, AtScore, QStringLiteral("%1/%2（%3%）").arg(s.right).arg(s.questions).arg(s.percent()));
        setCell(ui->dbgMockResults, i, AtVerdict, s.verdict());
        setCell(ui->dbgMockResults, i, AtUsed, mock::usedText(s.secondsUsed));
        // passChance is an optional fraction: 0.734 shows as 73%, and an attempt without one gets
        // a dash, not 0%.
        setCell(ui->dbgMockResults, i, AtForecast,
                s.passChance ? QStringLiteral("%1%").arg(std::lround(100 * *s.passChance)) : QStringLiteral("―"));
    }
    // The first attempt sits at x = 1, matching the axis anchor in buildChart. The line and its
    // markers are separate series and must get the same points.
    QList<QPointF> points;
    for (int i = 0; i < all.size(); ++i)
        points << QPointF(i + 1, all[i].percent());
    m_scores->replace(points);
    m_points->replace(points);
    // What the forecast expected at each attempt's start, beside what it got: the check of the whole.
    QList<QPointF> expected;
    // An attempt without an expected score is left out but the others keep their own x: with
    // values for attempts 1 and 3, the dashed line runs straight from 1 to 3.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].expectedScore)
            expected << QPointF(i + 1, *all[i].expectedScore);
    m_expected->replace(expected);
    m_expectedPoints->replace(expected);
    // A tick on every attempt, or on every few once there are many.
    m_attemptAxis->setRange(0.5, std::max<qreal>(all.size(), 1) + 0.5);
    // Adding 9 rounds the division up, so about ten ticks at most are drawn: 10 attempts give an
    // interval of 1, 11 give 2, 25 give 3. An empty list would give 0, which the max lifts to 1.
    m_attemptAxis->setTickInterval(std::max<qsizetype>(1, (all.size() + 9) / 10));
}

// Meant to run once, since it creates axes and series without looking for earlier ones. The chart
// owns them after addAxis and addSeries; the members are plain pointers for showAttempts to
// refill.
void MockExamPage::buildChart()
{
    m_chart = setUpPanelChart(ui->chtMockScores, QStringLiteral("模擬試験の得点（%）"), 17, QMargins(4, 4, 12, 4));
    ui->chtMockScores->setRenderHint(QPainter::Antialiasing);

    m_attemptAxis = new QValueAxis;
    m_attemptAxis->setLabelFormat(QStringLiteral("%d"));
    m_attemptAxis->setLabelsFont(uiFont(13));
    m_attemptAxis->setTitleText(QStringLiteral("回"));
    m_attemptAxis->setTitleFont(uiFont(13));
    // Dynamic ticks are counted from the anchor at 1, not from the start of the range, so they
    // fall on whole attempts although the range begins at 0.5.
    m_attemptAxis->setTickType(QValueAxis::TicksDynamic);
    m_attemptAxis->setTickAnchor(1);
    m_attemptAxis->setTickInterval(1);
    m_attemptAxis->setRange(0.5, 1.5);
    m_chart->addAxis(m_attemptAxis, Qt::AlignBottom);
    auto *rate = new QValueAxis;
    rate->setRange(0, 100);
    // Six ticks over 0 to 100 stand 20 apart.
    rate->setTickCount(6);
    rate->setLabelFormat(QStringLiteral("%d"));
    rate->setLabelsFont(uiFont(13));
    m_chart->addAxis(rate, Qt::AlignLeft);

    m_scores = new QLineSeries;
    m_scores->setName(QStringLiteral("得点"));
    m_scores->setColor(kRateChartColour);
    m_expected = new QLineSeries;
    m_expected->setName(QStringLiteral("開始時の予想得点"));
    QPen expectedPen(kModelChartColour);
    expectedPen.setWidth(2);
    expectedPen.setStyle(Qt::DashLine);
    m_expected->setPen(expectedPen);
    m_expectedPoints = new QScatterSeries;
    m_expectedPoints->setColor(kModelChartColour);
    m_expectedPoints->setMarkerSize(8);
    m_points = new QScatterSeries;
    m_points->setColor(kRateChartColour);
    m_points->setMarkerSize(9);
    // The pass mark across every attempt, on an axis of its own so it spans the whole width.
    auto *across = new QValueAxis;
    across->setRange(0, 1);
    across->setVisible(false);
    m_chart->addAxis(across, Qt::AlignTop);
    auto *pass = new QLineSeries;
    pass->setName(QStringLiteral("%1%").arg(stats::kPassMark));
    // 0 and 1 are the two ends of the hidden axis, so this line needs no update when attempts are
    // added. Its height is read off the same percentage axis as the scores.
    pass->append(0, stats::kPassMark);
    pass->append(1, stats::kPassMark);
    QPen pen(kPassMarkLineColour);
    pen.setWidth(2);
    pass->setPen(pen);
    m_chart->addSeries(pass);
    pass->attachAxis(across);
    pass->attachAxis(rate);
    // A series can be attached to an axis only once both belong to the chart, so addSeries comes
    // first. Without the attachments the points would not follow the ranges set on these axes.
    for (QXYSeries *series : std::initializer_list<QXYSeries *>{m_scores, m_points, m_expected, m_expectedPoints}) {
        m_chart->addSeries(series);
        series->attachAxis(m_attemptAxis);
        series->attachAxis(rate);
    }
    // Only the two lines in the legend: the score and what was expected of it.
    m_chart->legend()->show();
    m_chart->legend()->setFont(uiFont(12));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    // The legend makes its markers as series are added, so this has to follow the loop above. The
    // two scatter series would otherwise repeat their lines as nameless entries.
    for (QLegendMarker *marker : m_chart->legend()->markers())
        marker->setVisible(marker->series() == m_scores || marker->series() == m_expected);
    keepAxisLabelsWhole(m_chart);
}

void MockExamPage::btnMockSelectWrongClick()
{
    if (!m_result)
        return;
    QList<qint64> wrong;
    for (const mock::AttemptQuestion &q : m_result->questions)
        if (!q.right())
            wrong << q.id;
    if (wrong.isEmpty())
        return;
    // The page asks for the study view only if the selection was applied; otherwise the learner
    // stays with the results.
    if (guarded(this, [&] { m_session.applySelection(selection::byIds(wrong)); }))
        emit studyWanted();
}

} // namespace mirevo
