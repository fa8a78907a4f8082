#include "core/stats/forecast.h"

#include "core/bank/bankdomain.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace mirevo::stats {

namespace {

const QString kRecentPaperNames =
    QStringLiteral("SELECT DISTINCT EXAM_NAME FROM qbpm WHERE EXAM_NAME IS NOT NULL ORDER BY EXAM_NAME DESC LIMIT :papers");

} // namespace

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
