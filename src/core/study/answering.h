#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

#include "core/answer/answer.h"

namespace mirevo {

class Database;
class TableDataset;

namespace study {

// Stores an answer: the question's last-answer mark and answer date, one row of the answer history and
// the question's review memory, all in one transaction, so a failure leaves neither a mark without its
// history row nor the reverse.
// The answer table's cursor is then on the new row. Throws DbError with the engine's text.
RecordedAnswer recordAnswer(Database &db, TableDataset &answers, const Answer &answer);
// Stores several answers as recordAnswer stores each, all in one transaction with sameTransaction's own
// writes: either every answer and those writes are stored, or none. The cursor ends on the last new row.
QList<RecordedAnswer> recordAnswers(Database &db, TableDataset &answers, const QList<Answer> &batch,
                                    const std::function<void()> &sameTransaction = {});

// Takes back a stored answer as if it had never been given, in one transaction: its history row goes, the
// kept statistics lose it, and the question's last-answer mark, answer date and review memory return to
// what they were before it. Throws DbError (and changes nothing) when it cannot, or when the row is no longer that answer.
void undoAnswer(Database &db, const RecordedAnswer &recorded);

// Marks a question for review, or takes the mark off.
void setCheckMark(Database &db, qint64 id, bool checked);

// The long texts of a question as stored. The selection's rows carry only what the lists show, so the
// study page reads these by id when it shows a question; nullopt when there is no such question.
struct QuestionTexts
{
    QString question;    // QUEST_STATE
    QString choices;     // ANSWER
    QString correct;     // CORRECT, the letter an answer is judged against
    QString explanation; // EXPLAIN_STATE
    QString point;       // POINT
};
std::optional<QuestionTexts> loadTexts(Database &db, qint64 id);

// The figures of a question as stored (PNG bytes); empty when it has none. They are not in the
// selection's rows, so they are read when the question is shown.
struct Figures
{
    QByteArray question;
    QByteArray explanation;
};
Figures loadFigures(Database &db, qint64 id);

} // namespace study
} // namespace mirevo
