#pragma once

#include "core/review/reviewstate.h"

#include <QDate>
#include <QList>

namespace mirevo {

namespace study {
struct RecordedAnswer;
}

namespace review {

// How many days ahead the plan counts the questions falling due.
inline constexpr int kAheadDays = 30;

// The review plan of a day: the questions due on it (dueRows, in their order) and how many fall due on
// each of the kAheadDays days after it. Read whole once; an answer or its undo then moves only its own
// question.
class DuePlan
{
public:
    // Reads the plan of `today`. Throws DbError (the plan is then empty).
    void load(Database &db, const QDate &today);
    bool isLoaded() const { return m_day.isValid(); }
    QDate day() const { return m_day; }
    const QList<DueRow> &due() const { return m_due; }
    // Index 0: the day after day().
    const QList<int> &ahead() const { return m_ahead; }

    // A stored answer moved its question's due date: out of the day's list (its next review is at least a
    // day later), from its old day ahead to its new one. On another day than the plan's the whole plan is
    // read again. Throws DbError.
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded, const QDate &today);
    // The answer was taken back: the question's due date is the one before it again, and the question is
    // back in the day's list when it was due. Throws DbError.
    void applyUndo(Database &db, const study::RecordedAnswer &recorded, const QDate &today);

private:
    void move(const QDate &due, int by);

    QDate m_day;
    QList<DueRow> m_due;
    QList<int> m_ahead;
};

} // namespace review
} // namespace mirevo
