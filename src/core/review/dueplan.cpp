/*
 * Holds one day's review plan in memory and adjusts it answer by answer. applyAnswer and applyUndo
 * mirror each other through move, and both fall back to load when no plan is loaded or the day has
 * changed. That fresh read then stands in for the adjustment, so the database must already hold
 * the answer or its undo when they are called.
 */
#include "core/review/dueplan.h"

#include "core/answer/answer.h"

#include <algorithm>

namespace mirevo::review {

void DuePlan::load(Database &db, const QDate &today)
{
    m_day = QDate();
    m_due.clear();
    m_ahead = QList<int>(kAheadDays, 0);
    // Both reads go into locals and m_day is set last, so a throw from either leaves the plan
    // empty and isLoaded() false.
    QList<DueRow> due = dueRows(db, today);
    QList<int> ahead = dueAhead(db, today, kAheadDays);
    m_due = std::move(due);
    m_ahead = std::move(ahead);
    m_day = today;
}

void DuePlan::move(const QDate &due, int by)
{
    // With a plan for 1 May, 2 May is day 1 at index 0 and 31 May is day 30 at index 29. Dates
    // outside that span are not counted.
    const qint64 day = m_day.daysTo(due);
    if (due.isValid() && day >= 1 && day <= kAheadDays)
        m_ahead[int(day - 1)] += by;
}

void DuePlan::applyAnswer(Database &db, const study::RecordedAnswer &recorded, const QDate &today)
{
    if (!isLoaded() || today != m_day) {
        load(db, today);
        return;
    }
    const qint64 id = recorded.answer.id;
    m_due.removeIf([id](const DueRow &r) { return r.id == id; });
    if (recorded.memoryBefore)
        move(recorded.memoryBefore->due, -1);
    if (recorded.memoryAfter.id == id)
        move(recorded.memoryAfter.due, +1);
}

void DuePlan::applyUndo(Database &db, const study::RecordedAnswer &recorded, const QDate &today)
{
    if (!isLoaded() || today != m_day) {
        load(db, today);
        return;
    }
    const qint64 id = recorded.answer.id;
    if (recorded.memoryAfter.id == id)
        move(recorded.memoryAfter.due, -1);
    if (recorded.memoryBefore)
        move(recorded.memoryBefore->due, +1);
    // Due again today: back in the list where a fresh read puts it.
    m_due.removeIf([id](const DueRow &r) { return r.id == id; });
    if (recorded.memoryBefore && recorded.memoryBefore->due <= m_day) {
        if (const std::optional<DueRow> row = dueRow(db, id, m_day)) {
            // The row goes before the first one it precedes, or at the end when there is none.
            const auto at = std::find_if(m_due.begin(), m_due.end(),
                                         [&](const DueRow &other) { return row->comesBefore(other, m_day); });
            m_due.insert(at - m_due.begin(), *row);
        }
    }
}

} // namespace mirevo::review
