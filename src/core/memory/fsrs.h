#pragma once

#include <array>

namespace mirevo::review {

// The FSRS-6 memory model (the free spaced-repetition scheduler of open-spaced-repetition), with its 21
// published default weights. A question's memory is its stability S (days until the chance of recalling
// it falls to 90 %) and its difficulty D (1 to 10); the chance of recalling it t days after the last
// answer is its retrievability R. Pure functions: no clock, no database.

// Grades of an answer, as the model numbers them.
enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// w0 … w20.
inline constexpr std::array<double, 21> kWeights{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                                 0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                                 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

inline constexpr double kMinStability = 0.001;
inline constexpr double kMaxStability = 36500;
inline constexpr double kMinDifficulty = 1;
inline constexpr double kMaxDifficulty = 10;
inline constexpr int kMaxInterval = 36500;

struct MemoryState
{
    double stability = 0;
    double difficulty = 0;
    bool operator==(const MemoryState &) const = default;
};

// R = (1 + F·t/S)^(−w20) with F = 0.9^(−1/w20) − 1, so that R is 0.9 when t equals S.
double retrievability(double days, double stability);
// Whole days until R falls to the target retention: S/F · (r^(−1/w20) − 1), rounded, 1 to 36500.
int interval(double stability, double retention);

// The state after the first answer of a question: S = w[G−1], D = w4 − e^(w5·(G−1)) + 1 (1 to 10).
MemoryState initialState(Grade grade);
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
MemoryState nextState(const MemoryState &state, int days, Grade grade);

} // namespace mirevo::review
