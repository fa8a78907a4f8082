#include "core/stats/forecast.h"

#include "core/bank/bankdomain.h"
#include "core/bank/examname.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirevo::stats {

namespace {

const QString kRecentPaperNames =
    QStringLiteral("SELECT DISTINCT EXAM_NAME FROM qbpm WHERE ") + pastPaperCondition() + QStringLiteral(" ORDER BY EXAM_NAME DESC LIMIT :papers");

// Bins of the weighted sum's grid over [0, 1].
constexpr int kGridBins = 1000;

// The continued fraction of the incomplete beta function, evaluated by the modified Lentz method; it
// converges fast for x below (a + 1) / (a + b + 2).
double betaFraction(double x, double a, double b)
{
    constexpr double tiny = 1e-300;
    constexpr double epsilon = 1e-15;
    const auto guard = [](double v) { return std::abs(v) < tiny ? tiny : v; };
    double c = 1;
    double d = 1 / guard(1 - (a + b) * x / (a + 1));
    double f = d;
    for (int m = 1; m <= 10000; ++m) {
        const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1 / guard(1 + even * d);
        c = guard(1 + even / c);
        f *= d * c;
        const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 / guard(1 + odd * d);
        c = guard(1 + odd / c);
        const double step = d * c;
        f *= step;
        if (std::abs(step - 1) < epsilon)
            break;
    }
    return f;
}

} // namespace

double betaAtMost(double x, double a, double b)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x)
                                  + b * std::log1p(-x));
    if (x < (a + 1) / (a + b + 2))
        return std::clamp(front * betaFraction(x, a, b) / a, 0.0, 1.0);
    return std::clamp(1 - front * betaFraction(1 - x, b, a) / b, 0.0, 1.0);
}

QList<double> weightedBetaQuantiles(const QList<WeightedBeta> &terms, const QList<double> &levels)
{
    // The sum's distribution on bins of width h: each term's mass per bin comes from its Beta distribution
    // function, and the terms are convolved one by one. A term's bin j stands for its middle, (j + ½)h, so
    // bin k of a sum of n terms stands for (k + n/2)h. The weights add up to at most 1, so the sum never
    // spans more than the grid and the whole costs about a million products.
    const double h = 1.0 / kGridBins;
    std::vector<double> sum{1.0};
    int used = 0;
    for (const WeightedBeta &t : terms) {
        if (t.weight <= 0)
            continue;
        const int bins = std::max(1, int(std::ceil(t.weight * kGridBins - 1e-9)));
        std::vector<double> mass(bins);
        double below = 0;
        for (int j = 0; j < bins; ++j) {
            const double upTo = j + 1 == bins ? 1.0 : betaAtMost((j + 1) * h / t.weight, t.a, t.b);
            mass[j] = std::max(0.0, upTo - below);
            below = upTo;
        }
        std::vector<double> next(sum.size() + bins - 1, 0.0);
        for (size_t i = 0; i < sum.size(); ++i) {
            if (sum[i] == 0)
                continue;
            for (int j = 0; j < bins; ++j)
                next[i + j] += sum[i] * mass[j];
        }
        sum.swap(next);
        ++used;
    }
    // Each bin's mass is spread evenly over its width, so the quantile is read between bin edges.
    QList<double> out;
    for (const double level : levels) {
        double cumulative = 0;
        double value = (sum.size() - 1 + used / 2.0 + 0.5) * h;
        for (size_t k = 0; k < sum.size(); ++k) {
            if (cumulative + sum[k] >= level && sum[k] > 0) {
                const double start = (k + used / 2.0 - 0.5) * h;
                value = start + h * (level - cumulative) / sum[k];
                break;
            }
            cumulative += sum[k];
        }
        out << std::clamp(value, 0.0, 1.0);
    }
    return out;
}

double binomialAtLeast(int n, double p, int atLeast)
{
    double sum = 0;
    double ways = 1; // n choose k, built up term by term
    for (int k = 0; k <= n; ++k) {
        if (k > 0)
            ways = ways * (n - k + 1) / k;
        if (k >= atLeast)
            sum += ways * std::pow(p, k) * std::pow(1 - p, n - k);
    }
    return std::clamp(sum, 0.0, 1.0);
}

int questionsFor(int percent, int n)
{
    return (percent * n + 99) / 100;
}

Forecast computeForecast(const ForecastInput &input)
{
    Forecast f;
    f.papers = input.papers;
    f.total = input.counts.row(LastAnswerCounts::kTotalRow);
    int paperTotal = 0;
    for (int q : input.paperQuestions)
        paperTotal += q;
    for (int i = 0; i < kCategories; ++i) {
        CategoryForecast c;
        c.number = i + 1;
        c.counts = input.counts.row(c.number);
        c.weight = paperTotal ? double(input.paperQuestions[i]) / paperTotal : 0.0;
        c.chance = (c.counts.correct + 1.0) / (c.counts.answered + 2.0);
        // A category already above 90 % would "gain" a loss; it simply has nothing left to win.
        c.gain = std::max(0.0, 100.0 * c.weight * (kStudiedChance - c.chance));
        f.chance += c.weight * c.chance;
        f.categories << c;
    }
    f.expectedScore = 100.0 * f.chance;
    QList<WeightedBeta> terms;
    for (const CategoryForecast &c : f.categories)
        terms << WeightedBeta{c.weight, c.counts.correct + 1.0, c.counts.answered - c.counts.correct + 1.0};
    const QList<double> range = weightedBetaQuantiles(terms, {kScoreRangeLow, kScoreRangeHigh});
    f.scoreLow = paperTotal ? 100.0 * range[0] : 0.0;
    f.scoreHigh = paperTotal ? 100.0 * range[1] : 0.0;
    if (paperTotal) {
        f.passChance = binomialAtLeast(kExamQuestions, f.chance, questionsFor(kPassMark));
        f.passZoneChance = binomialAtLeast(kExamQuestions, f.chance, questionsFor(kPassZone));
    }
    for (const CategoryForecast &c : f.categories)
        f.ranking << c.number;
    std::stable_sort(f.ranking.begin(), f.ranking.end(),
                     [&](int a, int b) { return f.category(a).gain > f.category(b).gain; });
    return f;
}

Statement recentPapers(int count)
{
    return Statement(kRecentPaperNames).bind(":papers", count);
}

Statement recentPaperQuestions(int count)
{
    return Statement(QStringLiteral("SELECT CATEGORY,count(*) FROM qbpm WHERE EXAM_NAME IN (%1) GROUP BY CATEGORY")
                         .arg(kRecentPaperNames))
        .bind(":papers", count);
}

PaperWeights PaperWeights::load(Database &db)
{
    PaperWeights weights;
    QSqlQuery q = db.exec(recentPapers());
    while (q.next())
        weights.papers << q.value(0).toString();
    q = db.exec(recentPaperQuestions());
    while (q.next())
        // By CATEGORY text, as the menu's panel counts, so both can be checked against each other.
        if (const int n = middleCategoryNumber(q.value(0).toString()))
            weights.paperQuestions[n - 1] = q.value(1).toInt();
    return weights;
}

Forecast forecastOf(Database &db)
{
    return computeForecast(PaperWeights::load(db).with(LastAnswerCounts::load(db)));
}

} // namespace mirevo::stats
