#pragma once

#include <QElapsedTimer>

#include <algorithm>

namespace mirevo::bench {

// The best of a few runs of work, in milliseconds: the least disturbed by the rest of the machine.
template<typename Work>
double millis(Work &&work, int repeat = 5)
{
    double best = 1e18;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace mirevo::bench
