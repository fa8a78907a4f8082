#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <ctime>

namespace mirevo::bench {

// The history sizes a benchmark runs at: those given on its command line, else its own defaults.
inline QList<int> sizesFrom(int argc, char **argv, const QList<int> &defaults)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    return sizes.isEmpty() ? defaults : sizes;
}

// A benchmark's whole run: its measurement at each of those sizes in turn; the exit status.
template<typename Measure>
int runEachSize(int argc, char **argv, const QList<int> &defaults, Measure &&measure)
{
    for (int size : sizesFrom(argc, argv, defaults))
        measure(size);
    return 0;
}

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

// Wall-clock and processor time in milliseconds. The machine may be shared: the processor time shows what
// the work itself costs when others wait for the same cores; the wall time includes waiting for the disk.
struct Millis
{
    double wall = 0;
    double cpu = 0;
};

inline Millis operator-(const Millis &a, const Millis &b)
{
    return {a.wall - b.wall, a.cpu - b.cpu};
}

// This process's processor time so far.
inline double cpuMillis()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall-clock and processor time since it was made.
class Stopwatch
{
public:
    Stopwatch() : m_cpu(cpuMillis()) { m_wall.start(); }
    Millis elapsed() const { return {m_wall.nsecsElapsed() / 1e6, cpuMillis() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// One run of work.
template<typename Work>
Millis millisOf(Work &&work)
{
    Stopwatch watch;
    work();
    return watch.elapsed();
}

// The best of a few runs of work: the least wall time and the least processor time, each on its own.
template<typename Work>
Millis bestOf(Work &&work, int repeat = 3)
{
    Millis best{1e18, 1e18};
    for (int i = 0; i < repeat; ++i) {
        const Millis m = millisOf(work);
        best = {std::min(best.wall, m.wall), std::min(best.cpu, m.cpu)};
    }
    return best;
}

// The middle value (the upper one of an even count).
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each of the two times on its own.
inline Millis median(const QList<Millis> &values)
{
    QList<double> wall, cpu;
    for (const Millis &m : values) {
        wall << m.wall;
        cpu << m.cpu;
    }
    return {median(wall), median(cpu)};
}

} // namespace mirevo::bench
