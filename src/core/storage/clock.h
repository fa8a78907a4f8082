#pragma once

#include <QDateTime>

namespace mirevo {

// The one source of "now" for the whole program: start-up, shut-down, the countdown, the date line,
// answers and the stopwatch. Tests pin it, so no behaviour depends on the machine's date or time zone.
// The date-time it returns is the learner's local wall-clock time; its date() is "today".
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

// A clock that stands still until told to move.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advance(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
};

} // namespace mirevo
