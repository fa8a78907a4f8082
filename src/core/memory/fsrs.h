#pragma once

#include "core/memory/fsrsmodel.h"

#include <array>

namespace mirevo::review {

// The FSRS-6 memory model (the free spaced-repetition scheduler of open-spaced-repetition), with its 21
// published default weights. A question's memory is its stability S (days until the chance of recalling
// it falls to 90 %) and its difficulty D (1 to 10); the chance of recalling it t days after the last
// answer is its retrievability R. Pure functions: no clock, no database.

// Grades of an answer, as the model numbers them.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// w0 … w20: the published defaults (a learner's own, once fitted, come from review/memoryweights.h).
inline constexpr const memory::Weights &kWeights = memory::kDefaultWeights;
using memory::Weights;

inline constexpr double kMinStability = memory::kStabilityLow;
inline constexpr double kMaxStability = memory::kStabilityHigh;
inline constexpr double kMinDifficulty = memory::kDifficultyLow;
inline constexpr double kMaxDifficulty = memory::kDifficultyHigh;
inline constexpr int kMaxInterval = 36500;

struct MemoryState
{
    double stability = 0;
    double difficulty = 0;
    bool operator==(const MemoryState &) const = default;
};

// R = (1 + F·t/S)^(−w20) with F = 0.9^(−1/w20) − 1, so that R is 0.9 when t equals S.
double retrievability(double days, double stability, const Weights &w = kWeights);
// Whole days until R falls to the target retention: S/F · (r^(−1/w20) − 1), rounded, 1 to 36500.
int interval(double stability, double retention, const Weights &w = kWeights);

// The state after the first answer of a question: S = w[G−1], D = w4 − e^(w5·(G−1)) + 1 (1 to 10).
MemoryState initialState(Grade grade, const Weights &w = kWeights);
// D0(G) before it is held within 1 to 10 (the mean the difficulty drifts back to uses D0(Easy) as is).
double initialDifficulty(Grade grade);
// D after an answer: a step towards 10 (worse grades) or 1 (better), smaller near the ends, then a small
// pull towards D0(Easy); 1 to 10.
double nextDifficulty(double difficulty, Grade grade);
// The same with another difficulty to drift back to (earlier releases of the model held D0(Easy) within
// 1 to 10, that is 1 with these weights).
double nextDifficulty(double difficulty, Grade grade, double meanDifficulty);
// S after an answer recalled (Hard, Good, Easy) on a later day, R being the chance of recall at that time.
double recallStability(double stability, double difficulty, double retrievability, Grade grade);
// S after an answer forgotten (Again) on a later day; never above S.
double forgetStability(double stability, double difficulty, double retrievability);
// S after another answer on the same day; Good and Easy never lower it.
double sameDayStability(double stability, Grade grade);

// The state after an answer given `days` calendar days after the previous one (0: the same day), from
// the state before it.
MemoryState nextState(const MemoryState &state, int days, Grade grade, const Weights &w = kWeights);

} // namespace mirevo::review
