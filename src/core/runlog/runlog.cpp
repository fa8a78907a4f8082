/*
 * Records when a run of the application starts and ends, and builds the statements that add up
 * study time per day. start() must come before finish(): it stores the row and keeps the rowid and
 * start time from which finish() completes that row.
 */
#include "core/runlog/runlog.h"

#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"

#include <QLocale>

namespace mirevo {

QString dateLine(const QDate &today)
{
    // A fixed locale keeps the weekday Japanese whatever the system language is.
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    return QStringLiteral("%1年%2月%3日(%4)")
        .arg(today.year())
        .arg(today.month())
        .arg(today.day())
        .arg(japanese.dayName(today.dayOfWeek(), QLocale::LongFormat));
}

int runSeconds(const QDateTime &start, const QDateTime &end)
{
    const qint64 elapsed = start.secsTo(end);
    if (elapsed < 0)
        return 0; // a clock set back during the run: no negative length
    // A run of 90061 s, one day and 1:01:01, is stored as 3661; exactly 24 hours gives 0.
    return int(elapsed % 86400);
}

Statement studyMinutesPerDay()
{
    // "/" must give minutes with a fraction (90 s -> 1.5), so the sum is made real before dividing.
    return Statement("SELECT study_date,sum(study_sec)*1.0/60 as studymin FROM \"qbpm:gcount\" "
                     "where study_sec is not null group by study_date");
}

Statement studyMinutesPerDay(const QDate &from, const QDate &to)
{
    return Statement("SELECT study_date,sum(study_sec)*1.0/60 as studymin FROM \"qbpm:gcount\" "
                     "where study_sec is not null and study_date between :from and :to group by study_date")
        .bind(QStringLiteral(":from"), timetext::storeDate(from))
        .bind(QStringLiteral(":to"), timetext::storeDate(to));
}

void RunLog::start()
{
    m_start = m_clock.now();
    m_rowid = m_table.append({{QStringLiteral("START_DATE_TIME"), timetext::storeDateTime(m_start)}});
}

void RunLog::finish()
{
    // The rowid stays negative until start() has stored a row.
    if (m_rowid < 0 || m_finished)
        return;
    // One clock reading serves all the fields, so they agree with each other. The study date is
    // the end's, so a run past midnight counts wholly for the later day.
    const QDateTime end = m_clock.now();
    const int seconds = runSeconds(m_start, end);
    m_table.complete(m_rowid, {
                                  {QStringLiteral("END_DATE_TIME"), timetext::storeDateTime(end)},
                                  {QStringLiteral("STUDY_TIME"), timetext::storeTime(seconds)},
                                  {QStringLiteral("STUDY_DATE"), timetext::storeDate(end.date())},
                                  {QStringLiteral("STUDY_SEC"), seconds},
                              });
    // Set only after complete() returns, so if that throws, a later call can try again.
    m_finished = true;
    m_table.last();
}

} // namespace mirevo
