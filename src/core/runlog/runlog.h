#pragma once

#include "core/storage/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mirevo {

class Clock;
class TableDataset;

// "2024年5月1日(水曜日)": year, month and day without leading zeros and the Japanese weekday name.
QString dateLine(const QDate &today);

// Length of a run in seconds as the run log stores it: hours, minutes and seconds of the elapsed time
// within one day (whole days are not counted, fractions of a second dropped).
int runSeconds(const QDateTime &start, const QDateTime &end);

// Minutes studied per day on which at least one run ended normally, in day order.
Statement studyMinutesPerDay();
// The same for the days from..to (both included).
Statement studyMinutesPerDay(const QDate &from, const QDate &to);

// One run of the application in the run log table: started at start-up, completed at shut-down. The row
// is kept by its own key, so moving the run log grid's cursor never changes which row is completed.
class RunLog
{
public:
    RunLog(TableDataset &table, const Clock &clock) : m_table(table), m_clock(clock) {}

    // Appends this run's row with its start time; the table's cursor is then on it.
    void start();
    // Writes end time, length, day and seconds into this run's row. Does nothing when start() never
    // stored a row, and only once.
    void finish();

    bool started() const { return m_rowid >= 0; }
    qint64 rowid() const { return m_rowid; }
    QDateTime startTime() const { return m_start; }

private:
    TableDataset &m_table;
    const Clock &m_clock;
    QDateTime m_start;
    qint64 m_rowid = -1;
    bool m_finished = false;
};

} // namespace mirevo
