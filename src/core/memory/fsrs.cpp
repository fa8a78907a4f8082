/*
 * Computes how a question's stability and difficulty change with each answer, and turns stability
 * into a chance of recall or a number of days. nextState() ties the formulas together: the days
 * passed and the grade choose one of three stability formulas, while difficulty follows the grade
 * alone. States are clamped on the way out, which keeps stability above zero for the divisions and
 * negative powers of the next step.
 */
#include "core/memory/fsrs.h"

#include <algorithm>
#include <cmath>

namespace mirevo::review {

namespace {

const auto &w = kWeights;

double factor()
{
    // Computed once, on the first call; about 0.98 with these weights.
    static const double f = std::pow(0.9, -1.0 / w[20]) - 1.0;
    return f;
}

double clampStability(double s)
{
    return std::clamp(s, kMinStability, kMaxStability);
}

double clampDifficulty(double d)
{
    return std::clamp(d, kMinDifficulty, kMaxDifficulty);
}

int g(Grade grade)
{
    return int(grade);
}

} // namespace

double retrievability(double days, double stability)
{
    return std::pow(1.0 + factor() * std::max(days, 0.0) / stability, -w[20]);
}

int interval(double stability, double retention)
{
    // At a retention of 0.9 the bracket equals factor(), so the interval is the stability itself:
    // 2.3065 gives 2 days, and 0.212 rounds to 0 and is raised to 1. The clamp comes before the
    // cast, so a huge value cannot overflow int.
    const double days = stability / factor() * (std::pow(retention, -1.0 / w[20]) - 1.0);
    return int(std::clamp<double>(std::round(days), 1, kMaxInterval));
}

double initialDifficulty(Grade grade)
{
    return w[4] - std::exp(w[5] * (g(grade) - 1)) + 1.0;
}

MemoryState initialState(Grade grade)
{
    return {clampStability(w[g(grade) - 1]), clampDifficulty(initialDifficulty(grade))};
}

double nextDifficulty(double difficulty, Grade grade)
{
    return nextDifficulty(difficulty, grade, initialDifficulty(Grade::Easy));
}

double nextDifficulty(double difficulty, Grade grade, double meanDifficulty)
{
    // Good makes no step. From D = 5, Again steps to about 8.35; at D = 10 the step is zero and
    // only the pull towards the mean moves it.
    const double stepped = difficulty - w[6] * (g(grade) - 3) * (10.0 - difficulty) / 9.0;
    return clampDifficulty(w[7] * meanDifficulty + (1.0 - w[7]) * stepped);
}

double recallStability(double stability, double difficulty, double r, Grade grade)
{
    const double hard = grade == Grade::Hard ? w[15] : 1.0;
    const double easy = grade == Grade::Easy ? w[16] : 1.0;
    return clampStability(stability * (1.0 + std::exp(w[8]) * (11.0 - difficulty) * std::pow(stability, -w[9])
                                                 * (std::exp(w[10] * (1.0 - r)) - 1.0) * hard * easy));
}

double forgetStability(double stability, double difficulty, double r)
{
    const double longTerm = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1.0, w[13]) - 1.0)
        * std::exp(w[14] * (1.0 - r));
    // Caps the result at about S / 1.05, so S = 10 falls to 9.52 or lower.
    const double shortTerm = stability / std::exp(w[17] * w[18]);
    return clampStability(std::min(longTerm, shortTerm));
}

double sameDayStability(double stability, Grade grade)
{
    // For Good at S = 10 this is about 0.90, which the floor below raises to 1.
    double increase = std::exp(w[17] * (g(grade) - 3 + w[18])) * std::pow(stability, -w[19]);
    if (grade >= Grade::Good)
        increase = std::max(increase, 1.0);
    return clampStability(stability * increase);
}

MemoryState nextState(const MemoryState &state, int days, Grade grade)
{
    double s;
    if (days <= 0) {
        s = sameDayStability(state.stability, grade);
    } else {
        const double r = retrievability(days, state.stability);
        s = grade == Grade::Again ? forgetStability(state.stability, state.difficulty, r)
                                  : recallStability(state.stability, state.difficulty, r, grade);
    }
    return {s, nextDifficulty(state.difficulty, grade)};
}

} // namespace mirevo::review
