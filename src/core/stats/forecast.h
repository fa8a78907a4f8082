#pragma once

#include "core/stats/lastanswercounts.h"
#include "core/storage/database.h"

#include <QList>
#include <QStringList>

#include <array>

namespace mirevo {

namespace stats {

// "If the exam were today": a paper of 25 questions spread over the 23 middle categories as the most recent
// papers spread theirs, each answered right as often as the learner's last answers in its category suggest.

inline constexpr int kExamQuestions = 25;
inline constexpr int kRecentPapers = 5;
inline constexpr int kCategories = 23;
// The exam's pass mark and the pass zone the program shows everywhere, in percent of the paper.
inline constexpr int kPassMark = 60;
inline constexpr int kPassZone = 70;
// The chance a category is "studied up to" when its gain is measured.
inline constexpr double kStudiedChance = 0.9;
// How sure the score's range is: the middle 80 % of what the learner's answers leave possible.
inline constexpr double kScoreRangeLow = 0.1;
inline constexpr double kScoreRangeHigh = 0.9;
// Below this many questions answered the forecast rests mostly on guesses, and says so.
inline constexpr int kFewAnswered = 25;

// What the forecast is computed from. Index 0 is category 1.
struct ForecastInput
{
    QStringList papers;                          // the recent papers the weights come from, newest first
    std::array<int, kCategories> paperQuestions{}; // questions of each category in those papers
    LastAnswerCounts counts;                     // the menu panel's figures: rows 1..23 and the total
};

struct CategoryForecast
{
    int number = 0;        // 1 to 23
    double weight = 0;     // share of the recent papers' questions
    double chance = 0;     // (correct + 1) / (answered + 2)
    double gain = 0;       // expected score points won if the chance reached 90 %; never below 0
    CategoryCounts counts; // as the menu's panel shows them
    bool nothingAnswered() const { return counts.answered == 0; }
    double coverage() const { return counts.all ? double(counts.answered) / counts.all : 0.0; }
};

struct Forecast
{
    QList<CategoryForecast> categories; // by number
    QList<int> ranking;                 // category numbers, largest gain first, ties by number
    double chance = 0;                  // of one question right: Σ w_c p_c
    double expectedScore = 0;           // 100 × chance
    // The expected score's 80 % range: each category's chance is not known, only how likely each value
    // is after its answers (Beta(correct + 1, wrong + 1), whose mean is the chance above).
    double scoreLow = 0;
    double scoreHigh = 0;
    double passChance = 0;              // P(score ≥ 60 %)
    double passZoneChance = 0;          // P(score ≥ 70 %)
    QStringList papers;
    CategoryCounts total;
    // False when the bank holds no question of a known category: there is nothing to weigh.
    bool valid() const { return !papers.isEmpty() && chance > 0; }
    double coverage() const { return total.all ? double(total.answered) / total.all : 0.0; }
    // Too few questions answered for the figures to be more than a rough guide.
    bool fewAnswered() const { return total.answered < kFewAnswered; }
    const CategoryForecast &category(int number) const { return categories.at(number - 1); }
};

Forecast computeForecast(const ForecastInput &input);
// The same forecast with each category's chance given by another model (index 0: category 1): the
// gains, the ranking and the pass chances follow them, and the score's range is the middle 80 % of a
// 25-question paper's score (binomial) at that chance.
Forecast withChances(const Forecast &rate, const std::array<double, kCategories> &chances);
// The lowest number of questions right out of n whose P(X ≤ k) reaches the level, X binomial with chance p.
int binomialQuantile(int n, double p, double level);

// P(X ≤ x) for X ~ Beta(a, b), a and b at least 1: the regularized incomplete beta function.
double betaAtMost(double x, double a, double b);

// One term w·X of a weighted sum, X ~ Beta(a, b).
struct WeightedBeta
{
    double weight = 0;
    double a = 1;
    double b = 1;
};
// Quantiles (levels between 0 and 1) of a sum of independent weighted Beta variables whose weights add up
// to at most 1. Computed from the terms' exact distributions on a grid of a thousandth, so the same terms
// always give the same figures, to about a thousandth.
QList<double> weightedBetaQuantiles(const QList<WeightedBeta> &terms, const QList<double> &levels);

// P(X ≥ atLeast) for X binomial over n trials with chance p.
double binomialAtLeast(int n, double p, int atLeast);
// Questions right out of n that reach a percentage of the paper: 15 of 25 for 60 %, 18 of 25 for 70 %.
int questionsFor(int percent, int n = kExamQuestions);

// The most recent papers by exam name, newest first.
Statement recentPapers(int count = kRecentPapers);
// CATEGORY and number of questions, over the most recent papers by exam name.
Statement recentPaperQuestions(int count = kRecentPapers);

// The recent papers and how their questions spread over the categories: read once a run (the bank does
// not change while the program is open). Combined with the menu panel's counts of the moment, they give
// the forecast, so the forecast and the panel always show the same answers.
struct PaperWeights
{
    QStringList papers;                            // newest first
    std::array<int, kCategories> paperQuestions{}; // questions of each category in those papers

    static PaperWeights load(Database &db);
    ForecastInput with(const LastAnswerCounts &counts) const { return {papers, paperQuestions, counts}; }
};

// The forecast read afresh from the database: the paper weights and the panel's counts.
Forecast forecastOf(Database &db);

} // namespace stats
} // namespace mirevo
