#include "core/stats/forecast.h"

#include "core/bank/bankdomain.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "core/study/marks.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace mirevo::stats {

namespace {

// The middle category number of a CATEGORY text, 0 for none of the 23. The menu's panel counts by this
// text, so the forecast does too and can be checked against it.
int categoryNumber(const QString &name)
{
    for (const MiddleCategory &c : middleCategories())
        if (c.name == name)
            return c.number;
    return 0;
}

void count(Tally &tally, const QString &mark, int step)
{
    if (mark == kRight || mark == kWrong)
        tally.answered += step;
    if (mark == kRight)
        tally.correct += step;
}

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
    f.total = input.total;
    int paperTotal = 0;
    for (int q : input.paperQuestions)
        paperTotal += q;
    for (int i = 0; i < kCategories; ++i) {
        CategoryForecast c;
        c.number = i + 1;
        c.tally = input.tallies[i];
        c.weight = paperTotal ? double(input.paperQuestions[i]) / paperTotal : 0.0;
        c.chance = (c.tally.correct + 1.0) / (c.tally.answered + 2.0);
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

Statement lastAnswerTallies()
{
    return Statement(QStringLiteral("SELECT CATEGORY,count(*),"
                                    "coalesce(sum(HANTEI=:right OR HANTEI=:wrong),0),coalesce(sum(HANTEI=:right2),0) "
                                    "FROM qbpm GROUP BY CATEGORY"))
        .bind(":right", kRight)
        .bind(":wrong", kWrong)
        .bind(":right2", kRight);
}

ForecastData ForecastData::load(Database &db)
{
    ForecastData data;
    ForecastInput &in = data.m_input;
    QSqlQuery q = db.exec(recentPapers());
    while (q.next())
        in.papers << q.value(0).toString();
    q = db.exec(recentPaperQuestions());
    while (q.next())
        if (const int n = categoryNumber(q.value(0).toString()))
            in.paperQuestions[n - 1] = q.value(1).toInt();
    q = db.exec(lastAnswerTallies());
    while (q.next()) {
        const Tally t{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        in.total.all += t.all;
        in.total.answered += t.answered;
        in.total.correct += t.correct;
        if (const int n = categoryNumber(q.value(0).toString()))
            in.tallies[n - 1] = t;
    }
    return data;
}

void ForecastData::apply(const study::RecordedAnswer &recorded)
{
    const QString mark = recorded.answer.judgement.mark();
    count(m_input.total, recorded.previousMark, -1);
    count(m_input.total, mark, +1);
    if (const int n = categoryNumber(recorded.answer.category)) {
        count(m_input.tallies[n - 1], recorded.previousMark, -1);
        count(m_input.tallies[n - 1], mark, +1);
    }
}

} // namespace mirevo::stats
