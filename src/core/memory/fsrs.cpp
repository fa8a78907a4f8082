#include "core/memory/fsrs.h"

#include <algorithm>
#include <cmath>

namespace mirevo::review {

namespace {

const memory::Formulas<double> &defaults()
{
    static const memory::Formulas<double> f = memory::formulasOf(kWeights);
    return f;
}

int g(Grade grade)
{
    return int(grade);
}

} // namespace

double retrievability(double days, double stability, const Weights &weights)
{
    return memory::formulasOf(weights).retrievability(days, stability);
}

int interval(double stability, double retention, const Weights &weights)
{
    const double f = memory::formulasOf(weights).factor();
    const double days = stability / f * (std::pow(retention, -1.0 / weights[20]) - 1.0);
    return int(std::clamp<double>(std::round(days), 1, kMaxInterval));
}

double initialDifficulty(Grade grade)
{
    return defaults().initialDifficulty(g(grade));
}

MemoryState initialState(Grade grade, const Weights &weights)
{
    const auto s = memory::formulasOf(weights).initial(g(grade));
    return {s.stability, s.difficulty};
}

double nextDifficulty(double difficulty, Grade grade)
{
    return defaults().nextDifficulty(difficulty, g(grade));
}

double nextDifficulty(double difficulty, Grade grade, double meanDifficulty)
{
    return defaults().nextDifficulty(difficulty, g(grade), meanDifficulty);
}

double recallStability(double stability, double difficulty, double r, Grade grade)
{
    return defaults().recallStability(stability, difficulty, r, g(grade));
}

double forgetStability(double stability, double difficulty, double r)
{
    return defaults().forgetStability(stability, difficulty, r);
}

double sameDayStability(double stability, Grade grade)
{
    return defaults().sameDayStability(stability, g(grade));
}

MemoryState nextState(const MemoryState &state, int days, Grade grade, const Weights &weights)
{
    const auto s = memory::formulasOf(weights).next({state.stability, state.difficulty}, days, g(grade));
    return {s.stability, s.difficulty};
}

} // namespace mirevo::review
