#include "core/stats/ratebands.h"

#include <cmath>
#include <cstdint>

namespace mirevo {

RateBand rateBand(int wholeRate)
{
    if (wholeRate < 60)
        return RateBand::Low;
    if (wholeRate < 70)
        return RateBand::Middle;
    return RateBand::Pass;
}

int roundHalfToEven(double rate)
{
    // Written out rather than std::nearbyint, which would follow whatever rounding mode is set.
    double whole = std::floor(rate);
    const double fraction = rate - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return int(whole);
}

int roundLikeSqlite(double rate)
{
    // SQLite's own round(x) for zero digits: add a half and truncate, mirrored for negatives.
    if (rate >= 0)
        return int(std::int64_t(rate + 0.5));
    return -int(std::int64_t(-rate + 0.5));
}

int roundForGrid(double rate)
{
    return roundHalfToEven(rate);
}

} // namespace mirevo
