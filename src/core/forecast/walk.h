#pragma once

#include "core/memory/fsrsmodel.h"
#include "core/stats/firstanswers.h"

#include <QtGlobal>

#include <array>
#include <vector>

namespace mirevo::forecast {

// The learner's history walked in time order (answer date-time, then the order the answers were stored):
// before each answer, the chance a model gave it of being right, scored against what happened. Pure: the
// history comes in as a list, so tests can feed simulated learners directly.

// One answer of the history as the walk reads it.
struct HistoryAnswer
{
    qint64 question = 0;
    int category = 0; // middle category 1 to 23; 0 when unknown
    qint64 day = 0;   // the study date as a day number (QDate::toJulianDay)
    int grade = 3;    // 1 Again (wrong), 2 Hard (right but slow), 3 Good (right)
    bool right() const { return grade > 1; }
};

using memory::chanceFromRecall;
using memory::kGuessChance;

using stats::FirstAnswerRates;

// How well predictions matched what happened: log loss, and the predictions in ten bins of a tenth
// against the share right in each.
struct Calibration
{
    static constexpr int kBins = 10;
    std::array<int, kBins> count{};
    std::array<double, kBins> predictedSum{};
    std::array<int, kBins> rightCount{};
    int answers = 0;
    double logLossSum = 0;

    void add(double chance, bool right);
    double logLoss() const { return answers ? logLossSum / answers : 0.0; }
    // √(Σ n_b (mean predicted_b − share right_b)² / n): the gap between the two, weighted by how many
    // answers each bin holds.
    double rmseBins() const;
    double meanPredicted(int bin) const { return count[bin] ? predictedSum[bin] / count[bin] : 0.0; }
    double shareRight(int bin) const { return count[bin] ? double(rightCount[bin]) / count[bin] : 0.0; }
};

// A prediction is held within these before it is scored, so one certain prediction that went wrong
// does not swamp the figure.
inline constexpr double kLowestChance = 0.001;
inline constexpr double kHighestChance = 0.999;

// What the walk scores: every first answer, and every later answer given on a later day than the one
// before it (an answer on the same day says how the learner did a moment ago, not what they kept).
struct WalkScores
{
    Calibration all;
    Calibration repeats; // the later answers alone: the part the memory weights change
};

// The one model: the memory with these weights for an answered question, FirstAnswerRates for a new one.
// Answers before index `from` move the memory but are not scored.
WalkScores walkModel(const std::vector<HistoryAnswer> &history, const memory::Weights &weights, int from = 0);
// The per-category rate: (right + 1) / (answered + 2) over each question's last answer in the category so
// far, as the menu's panel counts them. Scored on the same answers as walkModel.
WalkScores walkCategoryRate(const std::vector<HistoryAnswer> &history, int from = 0);

} // namespace mirevo::forecast
