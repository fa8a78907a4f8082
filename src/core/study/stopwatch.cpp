/*
 * Measures an answer as the clock's distance from a stored start, so a missed or late tick loses
 * no time.
 */
#include "core/study/stopwatch.h"

#include "core/storage/clock.h"
#include "core/storage/timetext.h"

namespace mirevo {

void AnswerStopwatch::start()
{
    m_start = m_clock.now();
    m_running = true;
    m_slow = false;
}

void AnswerStopwatch::tick()
{
    if (!m_running)
        return;
    // A clock set back shows no negative time.
    const qint64 seconds = std::max<qint64>(0, m_start.msecsTo(m_clock.now()) / 1000);
    // 86405 elapsed seconds leave 5 here.
    m_seconds = int(seconds % 86400);
    m_display = timetext::storeTime(m_seconds);
    if (isSlowAnswer(seconds))
        m_slow = true;
}

} // namespace mirevo
