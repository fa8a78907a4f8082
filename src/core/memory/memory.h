#pragma once

#include "core/memory/fsrs.h"

#include <QDate>
#include <QVariant>

#include <optional>

namespace mirevo::review {

// The memory model of one question, without a database: how an answer is graded, the memory it leaves and
// when the question falls due. The review folder keeps the rows of these in the database.

// The learner's target retention: the chance of still recalling a question when it falls due. Higher
// means shorter intervals and more reviews.
inline constexpr double kDefaultRetention = 0.90;
inline constexpr double kMinRetention = 0.80;
inline constexpr double kMaxRetention = 0.97;

// Wrong is Again. Right is Hard when it took the slow-answer time or longer (1:30), otherwise Good, also
// when the answer has no time. Easy is never given: a multiple-choice answer does not tell it.
// seconds < 0: no answer time.
Grade gradeFor(bool right, int seconds);

// One answer as the memory model reads it from a history row.
struct ReviewedAnswer
{
    qint64 id = 0;
    bool right = false;
    int seconds = -1; // -1: no answer time
    QDate day;        // the local study date of the answer

    // From the history row's ID, MIS, study_date and ans_time as stored. A row without an id, a
    // judgement (MIS) or a readable study date says nothing about a question's memory: nullopt.
    static std::optional<ReviewedAnswer> fromHistory(const QVariant &id, const QVariant &mis,
                                                     const QVariant &studyDate, const QVariant &ansTime);
    Grade grade() const { return gradeFor(right, seconds); }
};

// A question's memory after its last answer.
struct QuestionMemory
{
    qint64 id = 0;
    MemoryState state;
    QDate last; // the study date of the last answer
    QDate due;  // last + interval(stability, target retention)
    bool operator==(const QuestionMemory &) const = default;
    // The chance of recalling it on a day (1 on the last answer's day or before).
    double retrievabilityOn(const QDate &day) const;
};

// The memory after one more answer, from the memory before it (nullopt: the question's first answer).
// Days between two answers are calendar days between their study dates; a study date before the last
// one (the clock was set back) counts as the same day.
QuestionMemory advance(const std::optional<QuestionMemory> &before, const ReviewedAnswer &answer, double retention);

} // namespace mirevo::review
