#pragma once

#include <QDateTime>
#include <QString>

#include "core/memory/slowanswer.h"

namespace mirevo {

class Clock;

// The answer stopwatch: how long the learner has looked at the question shown. It reads the program's
// clock, so it needs no timer of its own; the study page ticks it while it runs.
class AnswerStopwatch
{
public:
    explicit AnswerStopwatch(const Clock &clock) : m_clock(clock) {}

    // Times from now on. The display keeps its text until the next tick, and the stopwatch is no longer
    // slow.
    void start();
    // The display keeps the text and the slowness last shown.
    void stop() { m_running = false; }
    // Runs on from the same start, as if it had never stopped: for an answer that could not be stored,
    // which the learner is still working on. Does nothing when it was never started.
    void resume() { m_running = m_start.isValid(); }
    bool isRunning() const { return m_running; }

    // While running: shows the time elapsed since the start. Slowness is judged on the whole elapsed
    // time, so a tick that came late (a busy or sleeping machine) never leaves a slow answer unmarked.
    void tick();

    // "hh:nn:ss", hours within one day.
    QString display() const { return m_display; }
    // The time shown, in seconds: what an answer stores as its answer time.
    int seconds() const { return m_seconds; }
    bool isSlow() const { return m_slow; }

private:
    const Clock &m_clock;
    QDateTime m_start;
    QString m_display = QStringLiteral("00:00:00");
    int m_seconds = 0;
    bool m_running = false;
    bool m_slow = false;
};

} // namespace mirevo
