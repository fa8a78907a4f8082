#pragma once

#include "core/storage/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <set>

namespace mirevo::stats {

// How much a day of the study calendar was studied, by its number of answers: 0, 1–9, 10–24, 25–49, 50 or
// more. The view maps each step to one shade of its colour.
enum class StudyStep { None, Few, Some, Many, Most };
StudyStep studyStep(int answers);
// The smallest number of answers of each step, None to Most (the legend and the tests read these).
inline constexpr int kStepFloors[] = {0, 1, 10, 25, 50};

// One day's figures: answers and right answers from the per-day counts kept by each answer, minutes from
// the run log (runs that ended that day).
struct StudyDay
{
    int answers = 0;
    int right = 0;
    double minutes = 0;
    bool operator==(const StudyDay &) const = default;
};

// What a day tells when pointed at: "2024/05/01（水） 12問 正解 9問 学習 35分" (minutes rounded).
QString dayText(const QDate &day, const StudyDay &figures);

// Days in a row with at least one answer: the run that reaches today, or yesterday while today has no
// answer yet (0 when neither), and the longest run ever.
struct Streak
{
    int current = 0;
    int longest = 0;
    bool operator==(const Streak &) const = default;
};
// From the days with at least one answer (each once, in order).
Streak streakOf(const std::set<QDate> &studied, const QDate &today);
// "連続学習 3日（最長 12日）"
QString streakText(const Streak &streak);

// The calendar shows 53 weeks, Monday to Sunday, ending with the week of today.
constexpr int kCalendarWeeks = 53;
QDate calendarFirstDay(const QDate &today);
QDate calendarLastDay(const QDate &today);

// Answers and right answers per day from the kept per-day counts, for the days from..to with at least one
// history row. Columns in DayColumn order.
enum class DayColumn { Date, Answers, Right };
Statement answersPerDay(const QDate &from, const QDate &to);
// Every day with at least one answer, once each, in order: one row per day studied, never the history.
Statement studiedDays();
// One day's answers and right answers (no row when the day has none), in DayColumn order.
Statement answersOn(const QDate &day);

// The study calendar's figures: the days of the 53 weeks ending with today's week, and the streak over the
// whole history. Read from the per-day counts and the run log, never from the answer history, so reading
// costs the same at any history size; an answer then moves its one day.
class StudyCalendar
{
public:
    // Reads everything for the calendar ending with today's week. Throws DbError.
    void load(Database &db, const QDate &today);
    // After an answer given on `day` was stored or taken back: reads that day's figures again and moves
    // the streak. Throws DbError.
    void applyAnswer(Database &db, const QDate &day);

    bool isLoaded() const { return m_today.isValid(); }
    QDate today() const { return m_today; }
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    // A day's figures (all zero for a day outside the calendar or without answers and runs).
    StudyDay day(const QDate &day) const { return m_days.value(day); }
    Streak streak() const { return m_streak; }

private:
    QDate m_today;
    QDate m_first;
    QDate m_last;
    QHash<QDate, StudyDay> m_days;
    std::set<QDate> m_studied;
    Streak m_streak;
};

} // namespace mirevo::stats
