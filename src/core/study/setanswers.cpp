/*
 * Keeps one entry per question id in a list searched from the front, so the summary and the retry
 * list count a question once however often it is answered.
 */
#include "core/study/setanswers.h"

#include <algorithm>

namespace mirevo::study {

void SetAnswers::record(qint64 id, bool right, int seconds, const QString &chosen)
{
    const Given given{id, right, seconds, chosen};
    auto same = std::find_if(m_answers.begin(), m_answers.end(), [&](const Given &a) { return a.id == id; });
    // Replacing in place keeps the question's first position: answering 5, 7, then 5 again leaves
    // the order 5, 7.
    if (same != m_answers.end())
        *same = given;
    else
        m_answers << given;
}

std::optional<SetAnswers::Given> SetAnswers::answerTo(qint64 id) const
{
    for (const Given &a : m_answers)
        if (a.id == id)
            return a;
    return std::nullopt;
}

void SetAnswers::forget(qint64 id)
{
    m_answers.removeIf([id](const Given &a) { return a.id == id; });
}

SetAnswers::Summary SetAnswers::summary() const
{
    Summary s;
    for (const Given &a : m_answers) {
        ++s.answered;
        s.right += a.right ? 1 : 0;
        s.seconds += a.seconds;
    }
    return s;
}

QList<qint64> SetAnswers::wrongInOrder(const QList<qint64> &setOrder) const
{
    QList<qint64> wrong;
    for (const Given &a : m_answers)
        if (!a.right)
            wrong << a.id;
    QList<qint64> ordered;
    // An id that setOrder repeats is taken once: wrong answers 9, 7, 5 with setOrder 5, 5, 7 give
    // 5, 7, and the last loop adds 9.
    for (qint64 id : setOrder)
        if (wrong.contains(id) && !ordered.contains(id))
            ordered << id;
    for (qint64 id : std::as_const(wrong))
        if (!ordered.contains(id))
            ordered << id;
    return ordered;
}

} // namespace mirevo::study
