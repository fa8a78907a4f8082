/*
 * Prepares the figures of a study calendar: answers and minutes for each day in a window of whole
 * weeks, and the streak of studied days. Loading fills a map of days for the window and an ordered
 * set of studied days for the whole history; the streak is always computed from that set. A later
 * answer rereads one day and updates both. The window and today's date change only on loading, so
 * load must come first and be repeated for a new day.
 */
#include "core/stats/studycalendar.h"

#include "core/runlog/runlog.h"
#include "core/storage/timetext.h"

#include <QSqlQuery>

#include <cmath>

namespace mirevo::stats {

namespace {

int column(DayColumn c)
{
    return int(c);
}

// Right answers: answers less the wrong ones. A day whose wrong count is null (history rows without MIS)
// counts no wrong answer.
const char *const kDayColumns = "study_date,sum(ansa) AS answers,sum(ansa)-coalesce(sum(misa),0) AS rights";

} // namespace

StudyStep studyStep(int answers)
{
    // Tested from the highest floor down, so the first match is the right step: 24 fails 50 and
    // 25, passes 10 and gives Some.
    if (answers >= kStepFloors[4])
        return StudyStep::Most;
    if (answers >= kStepFloors[3])
        return StudyStep::Many;
    if (answers >= kStepFloors[2])
        return StudyStep::Some;
    if (answers >= kStepFloors[1])
        return StudyStep::Few;
    return StudyStep::None;
}

QString dayText(const QDate &day, const StudyDay &figures)
{
    // Qt numbers weekdays from Monday = 1 to Sunday = 7, hence the minus one below. An invalid
    // date has weekday 0 and would index before the string, so the day must be valid.
    static const QString weekdays = QStringLiteral("月火水木金土日");
    return QStringLiteral("%1（%2） %3問 正解 %4問 学習 %5分")
        .arg(day.toString(QStringLiteral("yyyy/MM/dd")))
        .arg(weekdays.at(day.dayOfWeek() - 1))
        .arg(figures.answers)
        .arg(figures.right)
        .arg(qint64(std::llround(figures.minutes)));
}

Streak streakOf(const std::set<QDate> &studied, const QDate &today)
{
    Streak streak;
    int run = 0;
    QDate previous;
    for (const QDate &day : studied) {
        // The set iterates in ascending order, so one look back is enough. The 1st, 2nd and 4th of
        // a month give runs of 1, 2 and 1, so the longest is 2.
        run = previous.isValid() && previous.daysTo(day) == 1 ? run + 1 : 1;
        streak.longest = std::max(streak.longest, run);
        previous = day;
    }
    // Today without an answer yet does not break the run that reached yesterday.
    QDate day = studied.count(today) ? today : today.addDays(-1);
    while (studied.count(day)) {
        ++streak.current;
        day = day.addDays(-1);
    }
    return streak;
}

QString streakText(const Streak &streak)
{
    return QStringLiteral("連続学習 %1日（最長 %2日）").arg(streak.current).arg(streak.longest);
}

QDate calendarFirstDay(const QDate &today)
{
    // On a Wednesday (3) this adds 1-3=-2 days and lands on Monday. The current week is one of the
    // 53, so the next line goes back only 52 weeks.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return monday.addDays(-7 * (kCalendarWeeks - 1));
}

QDate calendarLastDay(const QDate &today)
{
    return today.addDays(7 - today.dayOfWeek());
}

Statement answersPerDay(const QDate &from, const QDate &to)
{
    // stat_day holds one row per day; the grouping only keeps a hand-made duplicate from counting twice.
    return Statement(QStringLiteral("SELECT %1 FROM stat_day WHERE study_date BETWEEN :from AND :to "
                                    "GROUP BY study_date ORDER BY study_date")
                         .arg(QLatin1String(kDayColumns)))
        .bind(QStringLiteral(":from"), timetext::storeDate(from))
        .bind(QStringLiteral(":to"), timetext::storeDate(to));
}

Statement studiedDays()
{
    return Statement("SELECT DISTINCT study_date FROM stat_day WHERE ansa>0 ORDER BY study_date");
}

Statement answersOn(const QDate &day)
{
    // Without GROUP BY, an aggregate query returns one row of NULLs even when nothing matches;
    // with it, a day without data returns no row, which applyAnswer relies on.
    return Statement(QStringLiteral("SELECT %1 FROM stat_day WHERE study_date=:day GROUP BY study_date")
                         .arg(QLatin1String(kDayColumns)))
        .bind(QStringLiteral(":day"), timetext::storeDate(day));
}

void StudyCalendar::load(Database &db, const QDate &today)
{
    // Results are gathered in locals and moved to the members only after the last query, so an
    // exception on the way leaves the previous calendar intact.
    QDate first = calendarFirstDay(today);
    QDate last = calendarLastDay(today);
    QHash<QDate, StudyDay> days;
    std::set<QDate> studied;

    QSqlQuery answers = db.exec(answersPerDay(first, last));
    while (answers.next()) {
        StudyDay &figures = days[timetext::readDate(answers.value(column(DayColumn::Date)).toString())];
        figures.answers = answers.value(column(DayColumn::Answers)).toInt();
        figures.right = answers.value(column(DayColumn::Right)).toInt();
    }
    QSqlQuery minutes = db.exec(studyMinutesPerDay(first, last));
    while (minutes.next())
        days[timetext::readDate(minutes.value(0).toString())].minutes = minutes.value(1).toDouble();
    QSqlQuery all = db.exec(studiedDays());
    while (all.next()) {
        const QDate day = timetext::readDate(all.value(0).toString());
        if (day.isValid())
            studied.insert(studied.end(), day);
    }
    days.remove(QDate()); // rows whose day is no date

    m_today = today;
    m_first = first;
    m_last = last;
    m_days = std::move(days);
    m_studied = std::move(studied);
    m_streak = streakOf(m_studied, m_today);
}

void StudyCalendar::applyAnswer(Database &db, const QDate &day)
{
    if (!isLoaded() || !day.isValid())
        return;
    QSqlQuery row = db.exec(answersOn(day));
    // Starts from the held figures to keep the minutes, which this query does not read. The answer
    // counts are zeroed first, so they stay 0 when the day's last answer was taken back and no row
    // comes.
    StudyDay figures = m_days.value(day);
    figures.answers = 0;
    figures.right = 0;
    if (row.next()) {
        figures.answers = row.value(column(DayColumn::Answers)).toInt();
        figures.right = row.value(column(DayColumn::Right)).toInt();
    }
    // A day outside the window is not kept in the map, yet it still goes into the studied set
    // below, because the longest run spans the whole history.
    if (day >= m_first && day <= m_last)
        m_days.insert(day, figures);
    // True only if the set changed: a second answer on the same day inserts nothing and skips the
    // streak's recount, while taking back a day's only answer erases the day and triggers it.
    const bool moved = figures.answers > 0 ? m_studied.insert(day).second : m_studied.erase(day) > 0;
    if (moved)
        m_streak = streakOf(m_studied, m_today);
}

} // namespace mirevo::stats
