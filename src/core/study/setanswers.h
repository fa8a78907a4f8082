#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace mirevo::study {

// The answers given to the questions of one set in this run, the newest of each question: what the end
// of the set sums up, and which questions to try again.
class SetAnswers
{
public:
    struct Summary
    {
        int answered = 0;
        int right = 0;
        int seconds = 0; // the answer times added up
        int wrong() const { return answered - right; }
    };

    // A new set: nothing answered yet.
    void clear() { m_answers.clear(); }
    // An answer to a question of the set; a question answered again counts with its newest answer.
    void record(qint64 id, bool right, int seconds, const QString &chosen = QString());
    // What was answered to a question of the set last, shown when the learner comes back to it.
    struct Given
    {
        qint64 id = 0;
        bool right = false;
        int seconds = 0;
        QString chosen; // the letter
    };
    std::optional<Given> answerTo(qint64 id) const;
    // The question's answer was taken back.
    void forget(qint64 id);
    bool isEmpty() const { return m_answers.isEmpty(); }
    Summary summary() const;
    // The questions answered wrong, in the order the set lists them (setOrder: the set's ids, row by row);
    // any not listed there follow in the order they were answered.
    QList<qint64> wrongInOrder(const QList<qint64> &setOrder) const;

private:
    QList<Given> m_answers;
};

} // namespace mirevo::study
