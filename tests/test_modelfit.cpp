// The one model of a right answer measured on a history in time order, and its memory weights fitted to
// simulated learners whose answers come from known weights.
#include "fixtures.h"

#include "core/forecast/fit.h"
#include "core/forecast/history.h"
#include "core/forecast/walk.h"
#include "core/review/memoryweights.h"
#include "core/review/reviewstate.h"
#include "core/storage/database.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace mirevo;
using namespace mirevo::forecast;
using mirevo::test::TempDb;

namespace {

// A learner whose memory follows `truth`: each question comes in on its own day, is answered again after
// a spread of intervals around its true stability, and is right when recalled or, when forgotten, by a
// guess that is right `guess` of the time; a right answer is slow (Hard) one time in ten.
std::vector<HistoryAnswer> simulate(const memory::Weights &truth, int questions, int days, unsigned seed,
                                    double guess = kGuessChance)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto f = memory::formulasOf(truth);
    struct Q
    {
        memory::Formulas<double>::State state{};
        qint64 last = 0;
        qint64 next = 0;
        bool seen = false;
    };
    std::vector<Q> qs(questions);
    for (int q = 0; q < questions; ++q)
        qs[q].next = q * days / (2 * questions);
    std::vector<HistoryAnswer> history;
    for (qint64 day = 0; day < days; ++day) {
        for (int q = 0; q < questions; ++q) {
            Q &s = qs[q];
            if (s.next != day)
                continue;
            bool right;
            if (!s.seen) {
                right = unit(random) < 0.45;
            } else {
                const double r = f.retrievability(double(day - s.last), s.state.stability);
                right = unit(random) < r || unit(random) < guess;
            }
            const int grade = right ? (unit(random) < 0.1 ? 2 : 3) : 1;
            history.push_back({q + 1, 1 + q % 23, day, grade});
            s.state = s.seen ? f.next(s.state, double(day - s.last), grade) : f.initial(grade);
            s.seen = true;
            s.last = day;
            s.next = day + std::max<qint64>(1, std::llround(s.state.stability * (0.2 + 5.0 * unit(random))));
        }
    }
    return history;
}

memory::Weights otherWeights()
{
    memory::Weights w = memory::kDefaultWeights;
    w[0] = 0.05;  // a wrong first answer is forgotten at once
    w[2] = 6.0;   // a right one is kept longer
    w[8] = 1.2;   // stability grows more slowly after a recall
    w[11] = 2.6;
    w[20] = 0.45; // a steeper forgetting curve
    return w;
}

// The simulated history written into a database (questions 1…n, each day at 10:00) with the kept memory.
void writeHistory(TempDb &t, const std::vector<HistoryAnswer> &history, int questions)
{
    t.db().transaction([&] {
        for (int q = 1; q <= questions; ++q)
            t.addQuestion(q, QStringLiteral("2023年プロマネ1"), q, 1 + (q - 1) % 23);
        for (const HistoryAnswer &a : history)
            t.addAnswer(int(a.question), a.right() ? 0 : 1, QDate::fromJulianDay(a.day),
                        a.grade == 2 ? QStringLiteral("00:01:40") : QStringLiteral("00:00:30"));
        review::rebuild(t.db());
    });
}

std::vector<HistoryAnswer> shifted(std::vector<HistoryAnswer> history)
{
    // Day numbers of the simulation from 2024-01-01 on.
    for (HistoryAnswer &a : history)
        a.day += QDate(2024, 1, 1).toJulianDay();
    return history;
}

} // namespace

class TestModelFit : public QObject
{
    Q_OBJECT

private slots:
    // Four answers, worked by hand: two first answers, one on the same day (not scored), one three days on.
    void walkScoresAHandComputedHistory()
    {
        const std::vector<HistoryAnswer> history{{1, 1, 100, 3}, {2, 1, 100, 1}, {2, 1, 100, 3}, {1, 1, 103, 1}};
        // First answers: a guess among four with nothing seen; then (1 + 10·0.4) / 11 with one right first
        // answer seen ((1 + 1) / (1 + 4) over all).
        const double first1 = 0.25;
        const double first2 = 5.0 / 11;
        // Question 1 three days after a right first answer: S = 2.3065 days, R = (1 + F·3/S)^(−0.1542).
        const double factor = std::pow(0.9, -1 / 0.1542) - 1;
        const double r = std::pow(1 + factor * 3 / 2.3065, -0.1542);
        const double later = r + (1 - r) / 4;
        const WalkScores model = walkModel(history, memory::kDefaultWeights);
        QCOMPARE(model.all.answers, 3);
        QCOMPARE(model.repeats.answers, 1);
        QVERIFY(std::abs(model.all.logLoss() - (-std::log(first1) - std::log(1 - first2) - std::log(1 - later)) / 3)
                < 1e-9);
        QVERIFY(std::abs(model.repeats.logLoss() + std::log(1 - later)) < 1e-9);

        // The per-category rate: 1/2, then 2/3 (one right of one), then, the same-day answer having made
        // question 2's last answer right, 3/4.
        const WalkScores rate = walkCategoryRate(history);
        QCOMPARE(rate.all.answers, 3);
        QVERIFY(std::abs(rate.all.logLoss() - (-std::log(0.5) - std::log(1 - 2.0 / 3) - std::log(0.25)) / 3) < 1e-9);

        // Scored only from the fourth answer on: the earlier ones still move the memory.
        QCOMPARE(walkModel(history, memory::kDefaultWeights, 3).all.answers, 1);
        QVERIFY(std::abs(walkModel(history, memory::kDefaultWeights, 3).all.logLoss() + std::log(1 - later)) < 1e-9);
    }

    void calibrationBinsAndRmse()
    {
        Calibration c;
        // Bin 0.8–0.9: predicted 0.85, right 3 of 4 (gap 0.1); bin 0.2–0.3: predicted 0.25, right 0 of 1.
        for (int i = 0; i < 4; ++i)
            c.add(0.85, i < 3);
        c.add(0.25, false);
        QCOMPARE(c.count[8], 4);
        QCOMPARE(c.count[2], 1);
        QVERIFY(std::abs(c.shareRight(8) - 0.75) < 1e-12);
        QVERIFY(std::abs(c.rmseBins() - std::sqrt((4 * 0.01 + 1 * 0.0625) / 5)) < 1e-12);
        // Certainty is never scored as such: a wrong answer predicted at 1 costs −ln 0.001.
        Calibration sure;
        sure.add(1.0, false);
        QCOMPARE(sure.count[9], 1);
        QVERIFY(std::abs(sure.logLoss() + std::log(kLowestChance)) < 1e-9);
    }

    void firstAnswersUseTheLearnersOwnRate()
    {
        FirstAnswerRates rates;
        QCOMPARE(rates.chance(5), 0.25);
        QCOMPARE(rates.chance(0), 0.25);
        for (int i = 0; i < 40; ++i)
            rates.add(5, i % 4 != 0); // 30 of 40 right
        // Category 5 near its own 75 %; category 6, never answered, at the learner's overall rate.
        QVERIFY(std::abs(rates.chance(5) - (30 + 10 * 31.0 / 44) / 50) < 1e-12);
        QVERIFY(std::abs(rates.chance(6) - 31.0 / 44) < 1e-12);
    }

    void fittedWeightsPredictLaterAnswersBetter_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("days");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("guess");
        QTest::newRow("300 questions, a year") << 300 << 365 << 7u << kGuessChance;
        QTest::newRow("150 questions, two years") << 150 << 730 << 11u << kGuessChance;
        // Some guesses are right more often than one in four (a wrong letter ruled out).
        QTest::newRow("sharper guesses") << 200 << 540 << 5u << 0.3;
    }
    void fittedWeightsPredictLaterAnswersBetter()
    {
        QFETCH(int, questions);
        QFETCH(int, days);
        QFETCH(unsigned, seed);
        QFETCH(double, guess);
        const std::vector<HistoryAnswer> history = simulate(otherWeights(), questions, days, seed, guess);
        QVERIFY2(history.size() > 2000, qPrintable(QString::number(history.size())));
        int steps = 0;
        const FitReport report = fitWeights(history, [&](int done, int total) {
            QVERIFY(done <= total);
            steps = done;
        });
        QVERIFY(steps > 0);
        QVERIFY(memory::withinBounds(report.weights));
        QVERIFY2(report.better(), qPrintable(QStringLiteral("%1 → %2").arg(report.heldOutDefault).arg(report.heldOutFitted)));
        // The true weights are the floor nothing can beat by much; the fit comes near it.
        const double truth = walkModel(history, otherWeights(), int(history.size() * kTrainShare)).repeats.logLoss();
        qInfo("held-out log loss: default %.4f, fitted %.4f, truth %.4f over %d", report.heldOutDefault,
              report.heldOutFitted, truth, report.heldOutAnswers);
        QVERIFY2(report.heldOutFitted - truth < 0.5 * (report.heldOutDefault - truth),
                 qPrintable(QStringLiteral("default %1 fitted %2 truth %3")
                                .arg(report.heldOutDefault).arg(report.heldOutFitted).arg(truth)));
    }

    // A learner who is always right or always wrong: the fit stays within bounds and finite, and its
    // figures say whether to adopt it.
    void oneSidedLearners_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("always right") << true;
        QTest::newRow("always wrong") << false;
    }
    void oneSidedLearners()
    {
        QFETCH(bool, right);
        std::vector<HistoryAnswer> history;
        for (int day = 0; day < 300; ++day)
            for (int q = 0; q < 8; ++q)
                if ((day + q) % (1 + q) == 0)
                    history.push_back({q + 1, 1 + q, day, right ? 3 : 1});
        const FitReport report = fitWeights(history);
        QVERIFY(memory::withinBounds(report.weights));
        QVERIFY(std::isfinite(report.heldOutFitted));
        QVERIFY(report.heldOutAnswers > 0);
        QVERIFY(report.heldOutFitted <= report.heldOutDefault + 1e-9);
    }

    void tooShortAHistoryKeepsTheDefaults()
    {
        const std::vector<HistoryAnswer> history{{1, 1, 0, 3}, {2, 1, 0, 1}};
        const FitReport report = fitWeights(history);
        QCOMPARE(report.heldOutAnswers, 0);
        QVERIFY(!report.better());
    }

    // The history comes in answer time order, rows of the same moment in the order stored; rows that say
    // nothing about a question's memory are left out.
    void historyReadInAnswerTimeOrder()
    {
        TempDb t;
        t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14);
        t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 1);
        t.addAnswer(1, 1, QDate(2024, 4, 3));                             // stored first, given later
        t.addAnswer(1, 0, QDate(2024, 4, 1));
        t.addAnswer(2, 0, QDate(2024, 4, 1), QStringLiteral("00:01:30")); // right, but slow: Hard
        t.addAnswer(2, 1, QDate(2024, 4, 1));
        t.db().exec(Statement(R"(INSERT INTO "qbpm:qbrecord" (ID,MIS,study_date,DATE_TIME) VALUES (2,NULL,'2024-04-02','2024-04-02 10:00:00'))"));
        const std::vector<HistoryAnswer> history = readHistory(t.db());
        const qint64 day1 = QDate(2024, 4, 1).toJulianDay();
        QCOMPARE(int(history.size()), 4);
        const QList<QList<qint64>> expected{{1, 14, day1, 3}, {2, 1, day1, 2}, {2, 1, day1, 1}, {1, 14, day1 + 2, 1}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE((QList<qint64>{history[i].question, history[i].category, history[i].day, history[i].grade}),
                     expected[i]);
    }

    // An adopted fit keeps its weights and replays every memory with them in one go; the kept memory then
    // moves per answer as a fresh replay of the whole history does.
    void adoptedFitReplaysTheMemory()
    {
        TempDb t;
        const std::vector<HistoryAnswer> history = shifted(simulate(otherWeights(), 150, 730, 11));
        writeHistory(t, history, 150);
        const auto defaults = review::loadAll(t.db());
        const FitReport report = fitWeights(readHistory(t.db()));
        QVERIFY(report.better());
        const review::FitRecord record = adoptFit(t.db(), report);
        QVERIFY(record.adopted);
        QCOMPARE(review::memoryWeights(t.db()), report.weights);
        QCOMPARE(review::lastFit(t.db())->heldOutFitted, report.heldOutFitted);
        QCOMPARE(review::lastFit(t.db())->answers, int(history.size()));
        const auto fitted = review::loadAll(t.db());
        QCOMPARE(fitted.size(), defaults.size());
        QVERIFY(fitted != defaults);
        // The replay reads the stored weights: the kept rows are what a replay gives.
        QCOMPARE(fitted, review::replay(t.db()));
        review::applyAnswer(t.db(), *review::ReviewedAnswer::fromHistory(7, 0, QStringLiteral("2026-01-05"), QStringLiteral("00:00:20")));
        t.addAnswer(7, 0, QDate(2026, 1, 5), QStringLiteral("00:00:20"));
        QCOMPARE(review::loadAll(t.db()), review::replay(t.db()));
    }

    // A fit that does not predict the newest fifth better is kept as a record only.
    void worseFitIsNotAdopted()
    {
        TempDb t;
        const std::vector<HistoryAnswer> history = shifted(simulate(otherWeights(), 60, 400, 2));
        writeHistory(t, history, 60);
        const auto before = review::loadAll(t.db());
        FitReport worse;
        worse.weights = otherWeights();
        worse.answers = int(history.size());
        worse.heldOutAnswers = 100;
        worse.heldOutDefault = 0.40;
        worse.heldOutFitted = 0.41;
        QVERIFY(!adoptFit(t.db(), worse).adopted);
        QCOMPARE(review::memoryWeights(t.db()), memory::kDefaultWeights);
        QCOMPARE(review::loadAll(t.db()), before);
        QVERIFY(!review::lastFit(t.db())->adopted);
        QCOMPARE(review::lastFit(t.db())->heldOutFitted, 0.41);
    }

    // A fit runs by itself from 500 answers on, and again once the history has grown by half.
    void fitFallsDueAsTheHistoryGrows()
    {
        TempDb t;
        t.addQuestion(1);
        auto answers = [&](int n) {
            t.db().transaction([&] {
                for (int i = 0; i < n; ++i)
                    t.addAnswer(1, i % 2, QDate(2024, 1, 1).addDays(i / 10));
            });
        };
        answers(kMinFitAnswers - 1);
        QVERIFY(!fitDue(t.db()));
        answers(1);
        QVERIFY(fitDue(t.db()));
        FitReport report;
        report.answers = kMinFitAnswers;
        adoptFit(t.db(), report);
        QVERIFY(!fitDue(t.db()));
        answers(kMinFitAnswers / 2 - 1);
        QVERIFY(!fitDue(t.db()));
        answers(1);
        QVERIFY(fitDue(t.db()));
    }

    // Stored weights that are not 21 numbers within their bounds count as unset.
    void storedWeightsAreChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        const QString good = review::weightsText(otherWeights());
        QTest::newRow("as written") << good << true;
        QTest::newRow("twenty") << good.section(u',', 0, 19) << false;
        QTest::newRow("a word") << QString(good).replace(QStringLiteral("0.45"), QStringLiteral("x")) << false;
        QTest::newRow("out of bounds") << QString(good).replace(0, good.indexOf(u','), QStringLiteral("500")) << false;
        QTest::newRow("not a number") << QString(good).replace(0, good.indexOf(u','), QStringLiteral("nan")) << false;
    }
    void storedWeightsAreChecked()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(review::weightsFromText(text).has_value(), taken);
        if (taken)
            QCOMPARE(*review::weightsFromText(text), otherWeights());
    }

    void cancelEndsTheFit()
    {
        const std::vector<HistoryAnswer> history = simulate(otherWeights(), 64, 300, 3);
        std::atomic<bool> cancel{true};
        const FitReport report = fitWeights(history, {}, &cancel);
        QVERIFY(report.cancelled);
        QVERIFY(!report.better());
    }
};

QTEST_MAIN(TestModelFit)
#include "test_modelfit.moc"
