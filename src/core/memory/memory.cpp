/*
 * Turns stored history rows into graded answers and folds them, one at a time, into the memory of
 * a question. Each result of advance() is the `before` of the next call, so the answers of one
 * question must come in time order.
 */
#include "core/memory/memory.h"

#include "core/memory/slowanswer.h"
#include "core/storage/timetext.h"

#include <algorithm>

namespace mirevo::review {

Grade gradeFor(bool right, int seconds)
{
    if (!right)
        return Grade::Again;
    return seconds >= 0 && isSlowAnswer(seconds) ? Grade::Hard : Grade::Good;
}

std::optional<ReviewedAnswer> ReviewedAnswer::fromHistory(const QVariant &id, const QVariant &mis,
                                                          const QVariant &studyDate, const QVariant &ansTime)
{
    if (id.isNull() || mis.isNull())
        return std::nullopt;
    const QDate day = timetext::readDate(studyDate.toString());
    if (!day.isValid())
        return std::nullopt;
    ReviewedAnswer a;
    a.id = id.toLongLong();
    a.right = mis.toInt() == 0;
    a.seconds = ansTime.isNull() ? -1 : timetext::readTimeSeconds(ansTime.toString());
    a.day = day;
    return a;
}

double QuestionMemory::retrievabilityOn(const QDate &day) const
{
    return retrievability(double(std::max<qint64>(0, last.daysTo(day))), state.stability);
}

QuestionMemory advance(const std::optional<QuestionMemory> &before, const ReviewedAnswer &answer, double retention)
{
    QuestionMemory m;
    m.id = answer.id;
    if (before) {
        const int days = int(std::max<qint64>(0, before->last.daysTo(answer.day)));
        // The target retention plays no part in the state; it only sets the due day below.
        m.state = nextState(before->state, days, answer.grade());
        // A day before the last one counts as the same day, and the last day stays the later one.
        m.last = std::max(before->last, answer.day);
    } else {
        m.state = initialState(answer.grade());
        m.last = answer.day;
    }
    // Counted from m.last, not answer.day: after 10 May, an answer dated 8 May leaves the last day
    // at 10 May. interval() gives at least 1, so the due day is later than the last one.
    m.due = m.last.addDays(interval(m.state.stability, retention));
    return m;
}

} // namespace mirevo::review
