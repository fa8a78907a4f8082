#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace mirevo::memory {

// The FSRS-6 formulas over any number type T that has +, −, ×, ÷ and exp/pow/log found by argument
// lookup: double to schedule, a dual number to fit the weights by their exact gradient. One text of the
// formulas serves both, so the weights that are fitted are the weights of the formulas that schedule.

inline constexpr int kWeightCount = 21;
using Weights = std::array<double, kWeightCount>;

// w0 … w20 as published, fitted to many people's flash cards.
inline constexpr Weights kDefaultWeights{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                         0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                         1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
// The bounds the model's authors hold each weight within while fitting.
inline constexpr Weights kLowerBounds{0.001, 0.001, 0.001, 0.001, 1.0, 0.001, 0.001, 0.001, 0.0, 0.0, 0.001,
                                      0.001, 0.001, 0.001, 0.0,   0.0, 1.0,   0.0,   0.0,   0.0, 0.1};
inline constexpr Weights kUpperBounds{100.0, 100.0, 100.0, 100.0, 10.0, 4.0, 4.0, 0.75, 4.5, 0.8, 3.5,
                                      5.0,   0.25,  0.9,   4.0,   1.0,  6.0, 2.0, 2.0,  0.8, 0.8};

// Every weight finite and within its bounds.
inline bool withinBounds(const Weights &w)
{
    for (int i = 0; i < kWeightCount; ++i)
        if (!std::isfinite(w[i]) || w[i] < kLowerBounds[i] || w[i] > kUpperBounds[i])
            return false;
    return true;
}

// A forgotten question is still answered right by a lucky guess among the four letters.
inline constexpr double kGuessChance = 0.25;

// A question answered before is right on a day with its recall R then, or by a lucky guess: the chance of
// a right answer every figure of the program uses.
inline double chanceFromRecall(double recall)
{
    return recall + (1.0 - recall) * kGuessChance;
}

inline constexpr double kStabilityLow = 0.001;
inline constexpr double kStabilityHigh = 36500;
inline constexpr double kDifficultyLow = 1;
inline constexpr double kDifficultyHigh = 10;

// Grades as the model numbers them: 1 Again, 2 Hard, 3 Good, 4 Easy.
template <typename T>
struct Formulas
{
    std::array<T, kWeightCount> w;

    static T clampTo(const T &x, double low, double high)
    {
        if (x < low)
            return T(low);
        if (x > high)
            return T(high);
        return x;
    }
    static T lesser(const T &a, const T &b) { return b < a ? b : a; }
    static T greater(const T &a, const T &b) { return a < b ? b : a; }

    // F = 0.9^(−1/w20) − 1, so that R is 0.9 when t equals S.
    T factor() const
    {
        using std::exp;
        using std::log;
        return exp(std::log(0.9) * (T(-1.0) / w[20])) - 1.0;
    }
    // R = (1 + F·t/S)^(−w20).
    T retrievability(double days, const T &stability) const
    {
        using std::exp;
        using std::log;
        return exp(log(T(1.0) + factor() * std::max(days, 0.0) / stability) * (T(0.0) - w[20]));
    }
    T initialDifficulty(int grade) const
    {
        using std::exp;
        return w[4] - exp(w[5] * double(grade - 1)) + 1.0;
    }
    T initialStability(int grade) const { return clampTo(w[grade - 1], kStabilityLow, kStabilityHigh); }
    T nextDifficulty(const T &d, int grade, const T &mean) const
    {
        const T stepped = d - w[6] * double(grade - 3) * (T(10.0) - d) / 9.0;
        return clampTo(w[7] * mean + (T(1.0) - w[7]) * stepped, kDifficultyLow, kDifficultyHigh);
    }
    T nextDifficulty(const T &d, int grade) const { return nextDifficulty(d, grade, initialDifficulty(4)); }
    T recallStability(const T &s, const T &d, const T &r, int grade) const
    {
        using std::exp;
        using std::pow;
        T gain = exp(w[8]) * (T(11.0) - d) * pow(s, T(0.0) - w[9]) * (exp(w[10] * (T(1.0) - r)) - 1.0);
        if (grade == 2)
            gain = gain * w[15];
        if (grade == 4)
            gain = gain * w[16];
        return clampTo(s * (gain + 1.0), kStabilityLow, kStabilityHigh);
    }
    T forgetStability(const T &s, const T &d, const T &r) const
    {
        using std::exp;
        using std::pow;
        const T longTerm = w[11] * pow(d, T(0.0) - w[12]) * (pow(s + 1.0, w[13]) - 1.0) * exp(w[14] * (T(1.0) - r));
        const T shortTerm = s / exp(w[17] * w[18]);
        return clampTo(lesser(longTerm, shortTerm), kStabilityLow, kStabilityHigh);
    }
    T sameDayStability(const T &s, int grade) const
    {
        using std::exp;
        using std::pow;
        T increase = exp(w[17] * (w[18] + double(grade - 3))) * pow(s, T(0.0) - w[19]);
        if (grade >= 3)
            increase = greater(increase, T(1.0));
        return clampTo(s * increase, kStabilityLow, kStabilityHigh);
    }

    struct State
    {
        T stability;
        T difficulty;
    };
    State initial(int grade) const
    {
        return {initialStability(grade), clampTo(initialDifficulty(grade), kDifficultyLow, kDifficultyHigh)};
    }
    // The state after an answer given `days` calendar days after the one before (0: the same day); the
    // recall the model gave the answer, r, is R(days) on a later day and 1 on the same day.
    State next(const State &state, double days, int grade, T *r = nullptr) const
    {
        T s;
        if (days <= 0) {
            s = sameDayStability(state.stability, grade);
            if (r)
                *r = T(1.0);
        } else {
            const T recall = retrievability(days, state.stability);
            s = grade == 1 ? forgetStability(state.stability, state.difficulty, recall)
                           : recallStability(state.stability, state.difficulty, recall, grade);
            if (r)
                *r = recall;
        }
        return {s, nextDifficulty(state.difficulty, grade)};
    }
};

inline Formulas<double> formulasOf(const Weights &w)
{
    return Formulas<double>{w};
}

} // namespace mirevo::memory
