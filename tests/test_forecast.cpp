// Pass forecast: the model on small hand-computed banks, the ranking of categories by gain, the figures
// kept up to date by answers, and the forecast page with its "study this next" selection in the window.
#include "fixtures.h"

#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/review/examday.h"
#include "core/stats/forecast.h"
#include "core/stats/ratebands.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/study/answering.h"
#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "ui/stats/forecastpage.h"
#include "ui/review/reviewpage.h"
#include "ui/stats/accuracypanel.h"
#include "ui/study/studypage.h"
#include "core/forecast/fit.h"
#include "core/review/memoryweights.h"
#include "core/review/reviewstate.h"
#include "ui/widgets/colours.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::stats;
using namespace mirevo::test;

namespace {

constexpr int kPM = 14; // プロジェクトマネジメント
constexpr int kBasics = 1; // 基礎理論

QList<int> ids(Database &db, const Statement &statement)
{
    QSqlQuery q = db.exec(statement);
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Two papers (fewer than five): three project management questions, two of them answered right at the
// last answer, and one basics question never answered.
//   w_PM = 3/4, p_PM = (2+1)/(2+2) = 3/4;  w_basics = 1/4, p_basics = (0+1)/(0+2) = 1/2
//   p = 3/4·3/4 + 1/4·1/2 = 0.6875, expected score 68.75
//   gains: PM 100·3/4·(0.9−0.75) = 11.25, basics 100·1/4·(0.9−0.5) = 10
void smallBank(TempDb &t)
{
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, kPM);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, kPM);
    t.addQuestion(3, QStringLiteral("2022年プロマネ2"), 1, kPM);
    t.addQuestion(4, QStringLiteral("2022年プロマネ2"), 2, kBasics);
    t.answer(1, 0, QDate(2024, 4, 1));
    t.answer(2, 1, QDate(2024, 4, 1));
    t.answer(2, 0, QDate(2024, 4, 2));
}

study::RecordedAnswer recorded(int id, int categoryNumber, bool right, const QString &previousMark)
{
    study::RecordedAnswer r;
    r.answer.id = id;
    r.answer.categoryNumber = categoryNumber;
    r.answer.category = middleCategory(categoryNumber)->name;
    r.answer.judgement.right = right;
    r.previousMark = previousMark;
    return r;
}

QColor background(QWidget *root, const char *name)
{
    return control(root, name)->palette().color(QPalette::Window);
}

// The gain table as the learner reads it: "rank|category|chance" per row.
QStringList gainRows(QWidget *root, int rows)
{
    auto *table = control<QTableWidget>(root, "tblGain");
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << QStringList{table->item(r, 0)->text(), table->item(r, 1)->text(), table->item(r, 3)->text()}.join(u'|');
    return out;
}

// The chart's bars: category label and chance in percent.
QMap<QString, double> bars(QWidget *root)
{
    QChart *chart = control<QChartView>(root, "chtForecast")->chart();
    QMap<QString, double> out;
    for (QAbstractSeries *series : chart->series())
        if (auto *barSeries = qobject_cast<QHorizontalBarSeries *>(series)) {
            const QStringList labels =
                qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Vertical, barSeries).first())->categories();
            for (int i = 0; i < labels.size(); ++i)
                out.insert(labels[i], barSeries->barSets().first()->at(i));
        }
    return out;
}

// The window on a database on 2024-05-01 in Japan, showing the forecast page.
struct Session : WindowSession
{
    explicit Session(TempDb &t) : WindowSession(t, tokyo(2024, 5, 1, 9))
    {
        window->PageControl1()->setCurrentWidget(window->page<ForecastPage>());
    }
    QWidget *page() const { return window->page<ForecastPage>(); }
};

// The one model on 2024-05-01, read afresh from the session's database.
Forecast freshModel(const Session &s)
{
    Database &db = *s.window->session().database();
    return review::ExamDayData::load(db).forecastOn(forecastOf(db), QDate(2024, 5, 1));
}

} // namespace

class TestForecast : public QObject
{
    Q_OBJECT

private slots:
    void modelOnASmallBank();
    void weightsComeFromTheFiveNewestPapers();
    void binomial_data();
    void binomial();
    void betaDistribution_data();
    void betaDistribution();
    void scoreRange_data();
    void scoreRange();
    void rankingByGain();
    void emptyBankHasNoForecast();
    void answersPatchTheFigures_data();
    void answersPatchTheFigures();
    void toLearnSelectsUnansweredAndWrong();
    void pageShowsTheForecast();
    void cautionWhileFewAreAnswered_data();
    void cautionWhileFewAreAnswered();
    void chancesHaveAScaleOfTheirOwn();
    void answerUpdatesThePage();
    void selectButtonStudiesTheTopCategory();
    void selectButtonPassesOverACategoryWithNothingLeft();
    void everyPageShowsTheOneModel();
    void fitButtonFitsAndShowsBothFigures();
    void mockPapersNameTheMeanError_data();
    void mockPapersNameTheMeanError();
};

void TestForecast::modelOnASmallBank()
{
    TempDb t;
    smallBank(t);
    const Forecast f = forecastOf(t.db());

    QCOMPARE(f.papers, QStringList({QStringLiteral("2023年プロマネ1"), QStringLiteral("2022年プロマネ2")}));
    QCOMPARE(f.category(kPM).weight, 0.75);
    QCOMPARE(f.category(kPM).chance, 0.75);
    QVERIFY(!f.category(kPM).nothingAnswered());
    QCOMPARE(f.category(kBasics).weight, 0.25);
    QCOMPARE(f.category(kBasics).chance, 0.5);
    QVERIFY(f.category(kBasics).nothingAnswered());
    QCOMPARE(f.category(2).weight, 0.0); // in no recent paper
    QCOMPARE(f.category(2).chance, 0.5);

    QCOMPARE(f.chance, 0.6875);
    QCOMPARE(f.expectedScore, 68.75);
    // Σ over k ≥ 15 (60 % of 25) and k ≥ 18 (70 %) of C(25,k)·0.6875^k·0.3125^(25−k).
    QVERIFY(qAbs(f.passChance - 0.8755900884353736) < 1e-12);
    QVERIFY(qAbs(f.passZoneChance - 0.45730578864938803) < 1e-12);

    QCOMPARE(f.category(kPM).gain, 11.25);
    QCOMPARE(f.category(kBasics).gain, 10.0);
    QCOMPARE(f.ranking.mid(0, 2), QList<int>({kPM, kBasics}));

    QCOMPARE(f.category(kPM).counts.all, 3);
    QCOMPARE(f.category(kPM).coverage(), 2.0 / 3.0);
    QCOMPARE(f.category(kBasics).coverage(), 0.0);
    QCOMPARE(f.total.all, 4);
    QCOMPARE(f.total.answered, 2);
    QCOMPARE(f.coverage(), 0.5);
}

void TestForecast::weightsComeFromTheFiveNewestPapers()
{
    // Six papers with one question each: by exam name the oldest one, the only basics question, is left
    // out, and so is a question of no known category in the newest paper.
    TempDb t;
    const QStringList papers{QStringLiteral("2021年プロマネ1"), QStringLiteral("2021年プロマネ2"),
                             QStringLiteral("2022年プロマネ1"), QStringLiteral("2022年プロマネ2"),
                             QStringLiteral("2023年プロマネ1"), QStringLiteral("2023年プロマネ2")};
    t.addQuestion(1, papers[0], 1, kBasics);
    for (int i = 1; i < papers.size(); ++i)
        t.addQuestion(i + 1, papers[i], 1, i == 1 ? 2 : kPM);
    t.addQuestion(9, papers.last(), 2, kPM);
    t.db().exec(Statement("UPDATE qbpm SET CATEGORY='その他' WHERE ID=9"));

    const Forecast f = forecastOf(t.db());
    QCOMPARE(f.papers, QStringList({papers[5], papers[4], papers[3], papers[2], papers[1]}));
    QCOMPARE(f.category(kBasics).weight, 0.0);
    QCOMPARE(f.category(2).weight, 0.2);
    QCOMPARE(f.category(kPM).weight, 0.8);
    // The question of no known category still counts in the bank's total.
    QCOMPARE(f.total.all, 7);
}

void TestForecast::binomial_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<double>("expected");
    QTest::newRow("half, pass mark") << 0.5 << 15 << 0.21217811107635498;
    QTest::newRow("0.7, pass zone") << 0.7 << 18 << 0.5118485439713429;
    QTest::newRow("0.6, pass mark") << 0.6 << 15 << 0.5857749563658712;
    QTest::newRow("certain") << 1.0 << 25 << 1.0;
    QTest::newRow("never") << 0.0 << 1 << 0.0;
    QTest::newRow("nothing needed") << 0.3 << 0 << 1.0;
}

void TestForecast::binomial()
{
    QFETCH(double, p);
    QFETCH(int, atLeast);
    QFETCH(double, expected);
    QVERIFY2(qAbs(binomialAtLeast(kExamQuestions, p, atLeast) - expected) < 1e-12,
             qPrintable(QString::number(binomialAtLeast(kExamQuestions, p, atLeast), 'g', 17)));
    // 60 % of 25 is 15 right; 70 % is 17.5, so 18.
    QCOMPARE(questionsFor(kPassMark), 15);
    QCOMPARE(questionsFor(kPassZone), 18);
}

void TestForecast::betaDistribution_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    // Closed forms: Beta(a, 1) is x^a, Beta(1, b) is 1 − (1 − x)^b, Beta(2, 3) a sum of binomial terms.
    QTest::newRow("uniform") << 0.37 << 1.0 << 1.0 << 0.37;
    QTest::newRow("two right of two") << 0.9 << 3.0 << 1.0 << 0.729;
    QTest::newRow("four wrong of four") << 0.2 << 1.0 << 5.0 << 1 - std::pow(0.8, 5);
    QTest::newRow("one right of three") << 0.3 << 2.0 << 3.0 << 0.3483;
    QTest::newRow("symmetric, many") << 0.5 << 200.0 << 200.0 << 0.5;
    QTest::newRow("hundred right") << 0.99 << 101.0 << 1.0 << std::pow(0.99, 101);
    QTest::newRow("below the range") << -0.1 << 2.0 << 2.0 << 0.0;
    QTest::newRow("above the range") << 1.5 << 2.0 << 2.0 << 1.0;
}

void TestForecast::betaDistribution()
{
    QFETCH(double, x);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QVERIFY2(qAbs(betaAtMost(x, a, b) - expected) < 1e-10, qPrintable(QString::number(betaAtMost(x, a, b), 'g', 17)));
}

// The expected score's 80 % range on one paper whose questions fall in one or two categories.
void TestForecast::scoreRange_data()
{
    QTest::addColumn<QList<int>>("answered"); // per category of the paper
    QTest::addColumn<QList<int>>("correct");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Nothing answered: the chance is uniform on 0..1, its 10th and 90th percentiles 0.1 and 0.9.
    QTest::newRow("nothing answered") << QList<int>{0} << QList<int>{0} << 10.0 << 90.0;
    // Two categories of half the paper each: the mean of two uniforms, P(S ≤ s) = 2s² below ½.
    QTest::newRow("nothing answered, two categories") << QList<int>{0, 0} << QList<int>{0, 0}
                                                       << 100 * std::sqrt(0.05) << 100 * (1 - std::sqrt(0.05));
    // Two right of two: Beta(3, 1), P(p ≤ x) = x³.
    QTest::newRow("a few answered") << QList<int>{2} << QList<int>{2} << 100 * std::cbrt(0.1) << 100 * std::cbrt(0.9);
    // A hundred right of a hundred: Beta(101, 1), P(p ≤ x) = x¹⁰¹: a narrow range near the top.
    QTest::newRow("many answered") << QList<int>{100} << QList<int>{100} << 100 * std::pow(0.1, 1.0 / 101)
                                   << 100 * std::pow(0.9, 1.0 / 101);
}

void TestForecast::scoreRange()
{
    QFETCH(QList<int>, answered);
    QFETCH(QList<int>, correct);
    QFETCH(double, low);
    QFETCH(double, high);
    ForecastInput in;
    in.papers << QStringLiteral("2023年プロマネ1");
    std::array<CategoryCounts, LastAnswerCounts::kRows> rows{};
    for (int i = 0; i < answered.size(); ++i) {
        in.paperQuestions[i] = 10;
        rows[i] = {100, answered[i], correct[i]};
    }
    in.counts = LastAnswerCounts(rows);
    const Forecast f = computeForecast(in);
    QVERIFY2(qAbs(f.scoreLow - low) < 0.02, qPrintable(QString::number(f.scoreLow, 'g', 10)));
    QVERIFY2(qAbs(f.scoreHigh - high) < 0.02, qPrintable(QString::number(f.scoreHigh, 'g', 10)));
    QVERIFY(f.scoreLow < f.expectedScore && f.expectedScore < f.scoreHigh);
    // The same answers always give the same range.
    const Forecast again = computeForecast(in);
    QCOMPARE(again.scoreLow, f.scoreLow);
    QCOMPARE(again.scoreHigh, f.scoreHigh);
}

void TestForecast::rankingByGain()
{
    // Two categories tie at a gain of 20 (a heavy one at ½ and a light one at 1/10): the lower number
    // leads. A category answered right every time is above 90 %: it gains nothing, never less.
    ForecastInput in;
    in.papers << QStringLiteral("2023年プロマネ1");
    in.paperQuestions[5 - 1] = 1;
    in.paperQuestions[3 - 1] = 2;
    in.paperQuestions[7 - 1] = 1;
    std::array<CategoryCounts, LastAnswerCounts::kRows> rows{};
    rows[5 - 1] = {8, 8, 0};    // p = 1/10, w = 1/4
    rows[3 - 1] = {4, 2, 1};    // p = 1/2,  w = 1/2
    rows[7 - 1] = {20, 20, 20}; // p = 21/22
    in.counts = LastAnswerCounts(rows);
    const Forecast f = computeForecast(in);
    QCOMPARE(f.category(3).gain, 20.0);
    QVERIFY(qAbs(f.category(5).gain - 20.0) < 1e-12);
    QCOMPARE(f.category(7).gain, 0.0);
    QCOMPARE(f.ranking.size(), kCategories);
    QCOMPARE(f.ranking.mid(0, 4), QList<int>({3, 5, 1, 2}));
}

void TestForecast::emptyBankHasNoForecast()
{
    TempDb t;
    const Forecast f = forecastOf(t.db());
    QVERIFY(!f.valid());
    QCOMPARE(f.passChance, 0.0);
    QCOMPARE(f.total.all, 0);
}

void TestForecast::answersPatchTheFigures_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<bool>("right");
    QTest::newRow("first answer, right") << QVariant() << true;
    QTest::newRow("first answer, wrong") << QVariant() << false;
    QTest::newRow("right, then wrong") << QVariant(kRight) << false;
    QTest::newRow("wrong, then right") << QVariant(kWrong) << true;
    QTest::newRow("wrong again") << QVariant(kWrong) << false;
}

void TestForecast::answersPatchTheFigures()
{
    // The patched figures equal what a fresh read of the bank gives after the answer.
    QFETCH(QVariant, before);
    QFETCH(bool, right);
    TempDb t;
    smallBank(t);
    t.addQuestion(5, QStringLiteral("2022年プロマネ2"), 3, kBasics);
    t.db().exec(Statement("UPDATE qbpm SET HANTEI=:h WHERE ID=5").bind(":h", before));
    const PaperWeights weights = PaperWeights::load(t.db());
    LastAnswerCounts counts = LastAnswerCounts::load(t.db());

    t.answer(5, right ? 0 : 1, QDate(2024, 5, 1));
    counts.apply(recorded(5, kBasics, right, before.toString()));

    const Forecast fresh = forecastOf(t.db());
    const Forecast patched = computeForecast(weights.with(counts));
    QCOMPARE(patched.category(kBasics).counts, fresh.category(kBasics).counts);
    QCOMPARE(patched.total, fresh.total);
    QCOMPARE(patched.chance, fresh.chance);
    QCOMPARE(patched.passChance, fresh.passChance);
}

void TestForecast::toLearnSelectsUnansweredAndWrong()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2022年プロマネ1"), 4, kPM); // never answered
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 7, kPM); // wrong last time
    t.addQuestion(3, QStringLiteral("2023年プロマネ1"), 2, kPM); // right last time, though wrong before
    t.addQuestion(4, QStringLiteral("2023年プロマネ2"), 1, kPM); // never answered, marked
    t.addQuestion(5, QStringLiteral("2023年プロマネ1"), 1, kBasics); // wrong, other category
    t.answer(2, 1, QDate(2024, 4, 1));
    t.answer(3, 1, QDate(2024, 4, 1));
    t.answer(3, 0, QDate(2024, 4, 2));
    t.setCheck(4, kChecked);
    t.answer(5, 1, QDate(2024, 4, 1));
    QCOMPARE(ids(t.db(), selection::toLearnInMiddleCategory(middleCategory(kPM)->name)), QList<int>({4, 2, 1}));
}

void TestForecast::pageShowsTheForecast()
{
    TempDb t;
    smallBank(t);
    Session s(t);
    QWidget *page = s.page();
    QCOMPARE(s.window->PageControl1()->tabText(s.window->PageControl1()->indexOf(page)), QStringLiteral("合格予測"));
    QCOMPARE(s.log.texts, QStringList());

    // The one model on the day, as a fresh read of the database gives it.
    const Forecast expected = freshModel(s);
    const Forecast &f = s.window->page<ForecastPage>()->forecast();
    QCOMPARE(f.expectedScore, expected.expectedScore);
    QCOMPARE(f.passChance, expected.passChance);
    const int score = roundHalfToEven(f.expectedScore);
    QCOMPARE(text(page, "lblExpectedScore"), QStringLiteral("%1点").arg(score));
    QCOMPARE(background(page, "lblExpectedScore"), bandColour(rateBand(score)));
    QCOMPARE(background(page, "lblPassChance"), chanceColour(f.passChance));
    QCOMPARE(background(page, "lblPassZoneChance"), chanceColour(f.passZoneChance));
    // Never answered: the learner's first answers, one right of two ((1 + 1) / (2 + 4) over all): the
    // basics at (0 + 10/3) / 10, never a flat 50 %.
    QVERIFY(qAbs(f.category(kBasics).chance - 1.0 / 3) < 1e-12);
    // The score's range: the middle 80 % of a 25-question paper at that chance.
    QCOMPARE(f.scoreLow, 4.0 * binomialQuantile(kExamQuestions, f.chance, 0.1));
    QCOMPARE(f.scoreHigh, 4.0 * binomialQuantile(kExamQuestions, f.chance, 0.9));
    QVERIFY(f.scoreLow < f.expectedScore && f.expectedScore < f.scoreHigh);
    QCOMPARE(text(page, "lblScoreRange"), QStringLiteral("80%の確率で %1～%2点")
                                              .arg(roundHalfToEven(f.scoreLow)).arg(roundHalfToEven(f.scoreHigh)));
    QVERIFY2(text(page, "lblExamDay").contains(QStringLiteral("2024年10月13日")), qPrintable(text(page, "lblExamDay")));
    QVERIFY(text(page, "lblExamDay").contains(QStringLiteral("あと165日")));
    QVERIFY(text(page, "lblCoverage").contains(QStringLiteral("50%")));

    QCOMPARE(gainRows(page, 1), QStringList({QStringLiteral("1|14.プロジェクトマネジメント|%1")
                                                 .arg(QString::number(100 * f.category(kPM).chance, 'f', 1))}));
    const auto shown = bars(page);
    QCOMPARE(shown.size(), kCategories);
    QCOMPARE(shown.value(QStringLiteral("14.プロジェクトマネジメント 重み75.0%")), 100 * f.category(kPM).chance);
    // A category with nothing answered is drawn as unanswered, in its own colour.
    QCOMPARE(shown.value(QStringLiteral("1.基礎理論 重み25.0% 未解答")), 100.0 / 3);
    QBarSet *set = control<QChartView>(page, "chtForecast")->chart()->findChild<QBarSet *>();
    QVERIFY(set);
    QCOMPARE(set->selectedColor(), kUnansweredColour);
    QVERIFY(set->isBarSelected(kCategories - 1));   // category 1, the top bar
    QVERIFY(!set->isBarSelected(kCategories - 14)); // category 14
    QVERIFY(text(page, "lblForecastTarget").contains(QStringLiteral("14.プロジェクトマネジメント")));
}

// While fewer than 25 questions are answered the page says its figures are a rough guide.
void TestForecast::cautionWhileFewAreAnswered_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("caution");
    QTest::newRow("nothing answered") << 0 << true;
    QTest::newRow("a few") << 3 << true;
    QTest::newRow("one short") << 24 << true;
    QTest::newRow("25") << 25 << false;
    QTest::newRow("many") << 30 << false;
}

void TestForecast::cautionWhileFewAreAnswered()
{
    QFETCH(int, answered);
    QFETCH(bool, caution);
    TempDb t;
    t.db().transaction([&] {
        for (int id = 1; id <= 30; ++id) {
            t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 2 ? kPM : kBasics);
            if (id <= answered)
                t.answer(id, id % 3 == 0, QDate(2024, 4, 1));
        }
    });
    Session s(t);
    QWidget *page = s.page();
    QCOMPARE(control(page, "lblFewAnswered")->isVisible(), caution);
    QCOMPARE(text(page, "lblFewAnswered"), QStringLiteral("まだ解答が少ないため目安です"));
    // With nothing answered every question is a guess among four: 25 points, 16 to 36 for four papers in five.
    const Forecast &f = s.window->page<ForecastPage>()->forecast();
    QVERIFY(f.scoreLow < f.expectedScore && f.expectedScore < f.scoreHigh);
    if (answered == 0) {
        QVERIFY(qAbs(f.expectedScore - 25) < 1e-9);
        QCOMPARE(f.scoreLow, 16.0);
        QCOMPARE(f.scoreHigh, 36.0);
    }
    QVERIFY(text(page, "lblScoreRange").startsWith(QStringLiteral("80%の確率で ")));
}

// The chance boxes are coloured by a scale of their own, never a score's band, darker for a likelier
// pass, with the page's text readable on every step.
void TestForecast::chancesHaveAScaleOfTheirOwn()
{
    TempDb t;
    smallBank(t);
    Session s(t);
    const QColor text = control(s.page(), "lblPassChance")->palette().color(QPalette::WindowText);
    const QList<QColor> bands{kLowBandColour, kMiddleBandColour, kPassBandColour};
    double lastLightness = 2;
    for (int percent = 0; percent <= 100; ++percent) {
        const QColor c = chanceColour(percent / 100.0);
        QVERIFY2(!bands.contains(c), qPrintable(QString::number(percent)));
        QVERIFY2(contrastRatio(text, c) >= 4.5, qPrintable(QString::number(percent)));
        QVERIFY(c.lightnessF() <= lastLightness);
        lastLightness = c.lightnessF();
    }
    QVERIFY(chanceColour(0.0) != chanceColour(1.0));
}

void TestForecast::answerUpdatesThePage()
{
    // Answering the basics question right: p_basics = 2/3, p = 0.7291667: 73 points, 94.9 % and 64.0 %.
    TempDb t;
    smallBank(t);
    Session s(t);
    s.window->PageControl1()->setCurrentWidget(s.window->page<StudyPage>());
    click(s.window.get(), "Button5"); // the last question, 4
    control<QComboBox>(s.window.get(), "cbxAns")->setCurrentIndex(0);                   // ア, the right letter
    click(s.window.get(), "Button1");
    QCOMPARE(control<QLineEdit>(s.window.get(), "dbeID")->text(), QStringLiteral("4"));

    QWidget *page = s.page();
    // The page's patched figures are a fresh read's; the basics question, answered right a moment ago,
    // is remembered: its category at 100 %.
    const Forecast &f = s.window->page<ForecastPage>()->forecast();
    const Forecast expected = freshModel(s);
    QCOMPARE(f.expectedScore, expected.expectedScore);
    QCOMPARE(text(page, "lblExpectedScore"), QStringLiteral("%1点").arg(roundHalfToEven(expected.expectedScore)));
    QCOMPARE(text(page, "lblPassChance"), QStringLiteral("%1%").arg(roundHalfToEven(100 * expected.passChance)));
    QCOMPARE(bars(page).value(QStringLiteral("1.基礎理論 重み25.0%")), 100.0);
    QCOMPARE(s.log.texts, QStringList());
}

void TestForecast::selectButtonStudiesTheTopCategory()
{
    // Project management leads by gain; its one question still to learn is 3 (never answered).
    TempDb t;
    smallBank(t);
    Session s(t);
    click(s.page(), "btnForecastSelect");
    QCOMPARE(s.window->PageControl1()->currentWidget(), s.window->page<StudyPage>());
    QCOMPARE(s.window->session().qryQuestSelect().recordCount(), 1);
    QCOMPARE(control<QLineEdit>(s.window.get(), "dbeID")->text(), QStringLiteral("3"));
    QCOMPARE(control<QLineEdit>(s.window.get(), "edtRC")->text(), QStringLiteral("1"));
    QCOMPARE(control<QLineEdit>(s.window.get(), "edtSall")->text(), QStringLiteral("1"));
}

void TestForecast::selectButtonPassesOverACategoryWithNothingLeft()
{
    // Five recent papers: four project management questions all answered right (p 5/6, w 0.8, gain 5.33)
    // and one basics question answered right (p 2/3, w 0.2, gain 4.67). Project management leads but has
    // nothing left to learn; the basics question of an older paper, never answered, is what to study.
    TempDb t;
    const QStringList papers{QStringLiteral("2021年プロマネ2"), QStringLiteral("2022年プロマネ1"),
                             QStringLiteral("2022年プロマネ2"), QStringLiteral("2023年プロマネ1"),
                             QStringLiteral("2023年プロマネ2")};
    for (int i = 0; i < 4; ++i) {
        t.addQuestion(i + 1, papers[i], 1, kPM);
        t.answer(i + 1, 0, QDate(2024, 4, 1));
    }
    t.addQuestion(5, papers[4], 1, kBasics);
    t.answer(5, 0, QDate(2024, 4, 1));
    t.addQuestion(6, QStringLiteral("2008年プロマネ"), 1, kBasics);
    Session s(t);
    QCOMPARE(s.window->page<ForecastPage>()->forecast().ranking.mid(0, 2), QList<int>({kPM, kBasics}));
    QCOMPARE(s.window->page<ForecastPage>()->targetCategory(), kBasics);
    click(s.page(), "btnForecastSelect");
    QCOMPARE(s.window->session().qryQuestSelect().recordCount(), 1);
    QCOMPARE(control<QLineEdit>(s.window.get(), "dbeID")->text(), QStringLiteral("6"));

    // Once that question is answered right nothing with a gain is left to learn: the button rests.
    control<QComboBox>(s.window.get(), "cbxAns")->setCurrentIndex(0);
    click(s.window.get(), "Button1");
    QCOMPARE(s.window->page<ForecastPage>()->targetCategory(), 0);
    QVERIFY(!control<QPushButton>(s.page(), "btnForecastSelect")->isEnabled());
}

// The same day's figures on every page come from the one model: the 合格予測 page's box and bars, the
// review page's 想起率 of each due question, and the expected score a mock paper keeps at its start.
void TestForecast::everyPageShowsTheOneModel()
{
    TempDb t;
    smallBank(t);
    t.addAnswer(3, 0, QDate(2024, 4, 20), QStringLiteral("00:01:45")); // right, slow
    review::rebuild(t.db());
    Session s(t);
    StudySession &session = s.window->session();
    const QDate today(2024, 5, 1);
    const Forecast &f = s.window->page<ForecastPage>()->forecast();
    QCOMPARE(f.expectedScore, session.modelForecast(today)->expectedScore);
    QCOMPARE(text(s.page(), "lblExpectedScore"), QStringLiteral("%1点").arg(roundHalfToEven(f.expectedScore)));

    // Every question of project management is answered and due: its chance on the page is the mean of
    // the review page's recall of each, with a lucky guess among four.
    const QList<review::DueRow> &due = s.window->page<ReviewPage>()->dueList().rows();
    QCOMPARE(due.size(), 3);
    double sum = 0;
    for (const review::DueRow &r : due) {
        QCOMPARE(r.category, middleCategory(kPM)->name);
        sum += r.retrievability + (1 - r.retrievability) / 4;
    }
    QVERIFY(qAbs(f.category(kPM).chance - sum / 3) < 1e-12);

    // The exam day moves only the recall: the same model, further on.
    const review::ExamDayForecast &e = s.window->page<ForecastPage>()->examDayForecast();
    QCOMPARE(e.expectedScore, session.modelForecast(QDate(2024, 10, 13))->expectedScore);
    QVERIFY(e.expectedScore < f.expectedScore);

    session.startMockPaper();
    const QVariant kept = session.database()->scalar(Statement("SELECT expected_score FROM mock_attempt"));
    QCOMPARE(kept.toDouble(), f.expectedScore);
    QCOMPARE(s.log.texts, QStringList());
}

// "自分の解答で調整" fits the weights off the window's thread, shows both held-out figures and, when the
// fitted weights predict better, the schedule runs on them.
void TestForecast::fitButtonFitsAndShowsBothFigures()
{
    TempDb t;
    t.db().transaction([&] {
        for (int id = 1; id <= 40; ++id)
            t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 2 ? kPM : kBasics);
        // Each question answered every few days, wrong more often after a longer gap.
        for (int day = 0; day < 100; ++day)
            for (int id = 1; id <= 40; ++id)
                if ((day + id) % (2 + id % 5) == 0)
                    t.addAnswer(id, (day * 7 + id) % (3 + id % 5 + 2) == 0, QDate(2024, 1, 1).addDays(day));
        review::rebuild(t.db());
    });
    Session s(t);
    auto *panel = s.window->page<ForecastPage>()->accuracy();
    // The panel takes the place of the categories' chart and table while its button is down.
    QVERIFY(control(s.page(), "chtForecast")->isVisible() && !panel->isVisible());
    click(s.page(), "btnAccuracy");
    QVERIFY(!control(s.page(), "chtForecast")->isVisible() && panel->isVisible());
    panel->waitForJob(); // the measure of the whole history at start-up
    QVERIFY(panel->measured());
    QVERIFY(panel->measured()->answers >= forecast::kMinFitAnswers);
    QVERIFY(text(panel, "lblAccuracyFigures").contains(QStringLiteral("対数損失")));
    auto *table = control<QTableWidget>(panel, "tblCalibration");
    int counted = 0;
    for (int b = 0; b < 10; ++b)
        counted += table->item(b, 1)->text().toInt();
    QCOMPARE(counted, panel->measured()->model.all.answers);

    click(panel, "btnFitWeights");
    QVERIFY(panel->busy());
    panel->waitForJob();
    Database &db = *s.window->session().database();
    const auto fit = review::lastFit(db);
    QVERIFY(fit);
    QVERIFY(text(panel, "lblFitResult").contains(QStringLiteral("既定の重み %1").arg(QString::number(fit->heldOutDefault, 'f', 3))));
    QVERIFY(text(panel, "lblFitResult").contains(QStringLiteral("調整した重み %1").arg(QString::number(fit->heldOutFitted, 'f', 3))));
    QCOMPARE(fit->adopted, fit->heldOutFitted < fit->heldOutDefault);
    QCOMPARE(review::memoryWeights(db) != memory::kDefaultWeights, fit->adopted);
    QCOMPARE(review::loadAll(db), review::replay(db));
    QCOMPARE(s.log.texts, QStringList());
}

// From three scored papers that kept the forecast's expected score on, the page names the mean gap.
void TestForecast::mockPapersNameTheMeanError_data()
{
    QTest::addColumn<int>("papers");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two") << 2 << QStringLiteral("模擬試験を3回受けると、予想得点の誤差をここに示します（いま2回）。");
    // 52 − 54.2, 60 − 55.1, 48 − 56.0: a mean gap of 5.0, the scores 1.8 below on average.
    QTest::newRow("three") << 3 << QStringLiteral("模擬試験3回での予想得点の誤差：平均 5.0点（実際の得点が予想より平均 1.8点低い）");
}

void TestForecast::mockPapersNameTheMeanError()
{
    QFETCH(int, papers);
    QFETCH(QString, shown);
    TempDb t;
    smallBank(t);
    const QList<std::pair<int, double>> scored{{13, 54.2}, {15, 55.1}, {12, 56.0}};
    for (int i = 0; i < papers; ++i)
        t.db().exec(Statement("INSERT INTO mock_attempt(started,finished,time_limit,time_left,questions,score,"
                              "pass_chance,expected_score) VALUES(:s,:f,2400,300,25,:score,0.4,:expected)")
                        .bind(":s", QStringLiteral("2024-04-2%1 10:00:00").arg(i))
                        .bind(":f", QStringLiteral("2024-04-2%1 10:35:00").arg(i))
                        .bind(":score", scored[i].first)
                        .bind(":expected", scored[i].second));
    Session s(t);
    QCOMPARE(text(s.window->page<ForecastPage>()->accuracy(), "lblMockError"), shown);
}

QTEST_MAIN(TestForecast)
#include "test_forecast.moc"
