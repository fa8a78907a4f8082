#pragma once

#include "core/answer/marks.h"
#include "core/memory/memory.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace mirevo {

class Dataset;

// The answer types every part of the core shares: study stores them, review and the statistics follow
// them, a mock paper scores them.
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
    // The question's review memory before the answer (nullopt: never answered before), so taking the
    // answer back puts it back exactly, and after it: memoryAfter.due is the next review date.
    std::optional<review::QuestionMemory> memoryBefore;
    review::QuestionMemory memoryAfter;
};

} // namespace study
} // namespace mirevo
