#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "core/study/marks.h"

namespace mirevo {

class Database;
class Dataset;
class TableDataset;

namespace study {

// An answer is right only when the chosen letter is exactly the stored correct one.
struct Judgement
{
    bool right = false;
    QString mark() const { return right ? kRight : kWrong; }
    int mis() const { return right ? 0 : 1; }
};
Judgement judge(const QString &chosen, const QString &correct);

// One answer to the question on the current row of a selection.
struct Answer
{
    qint64 id = 0;
    QString examName;
    int number = 0;
    QString category;
    int categoryNumber = 0;
    QString categoryMain;
    QString keyword;
    QString chosen;     // the letter
    Judgement judgement;
    int seconds = 0;    // the answer time as the stopwatch showed it
    QDateTime at;       // the learner's local wall-clock time of the answer

    // The question fields are taken from the selection's current row.
    static Answer forCurrentRow(const Dataset &selection);
};

// What one stored answer changed: the answer as stored and the question's last-answer mark and answer date
// before it (null when the question had never been answered), read inside the answer's own transaction.
// Views patch what they show from this instead of re-reading the history, and an undo puts the question
// back from it.
struct RecordedAnswer
{
    Answer answer;
    QString previousMark;
    QVariant previousDate; // study_date as stored before the answer
    qint64 rowid = -1;     // the answer's row in the history
};

// Stores an answer: the question's last-answer mark and answer date, and one row of the answer history,
// all in one transaction, so a failure leaves neither a mark without its history row nor the reverse.
// The answer table's cursor is then on the new row. Throws DbError with the engine's text.
RecordedAnswer recordAnswer(Database &db, TableDataset &answers, const Answer &answer);

// Takes back a stored answer as if it had never been given, in one transaction: its history row goes, the
// kept statistics lose it, and the question's last-answer mark and answer date return to what they were
// before it. Throws DbError (and changes nothing) when it cannot, or when the row is no longer that answer.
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
