#pragma once

#include "core/answer/answer.h"

#include <QList>
#include <QMetaType>

#include <optional>

namespace mirevo {

// What changed in a study session. Views patch what they show from it: an answer moves one question's
// groups, a new selection restarts the study page, a merged history is read again.
struct SessionChange
{
    enum class Kind {
        Opened,           // start-up read what it could; every view shows its figures
        SelectionApplied, // qryQuestSelect holds a new set
        AnswerRecorded,   // one answer was stored: `answer`
        AnswerUndone,     // one answer of this run was taken back: `answer` is what it had changed
        HistoryMerged,    // many answers came in at once (another computer's history, a finished paper)
        ExamDateChanged,  // the learner set a new exam day
        CountsReloaded,   // the menu panel's counts were counted again
        QuestionsEdited,  // the learner stored, deleted or set aside questions: `editedIds`
        MemoEdited,       // the learner's memo of one question was stored: `editedIds` holds it
    };
    Kind kind = Kind::Opened;
    // The stored (or undone) answer, for AnswerRecorded and AnswerUndone.
    std::optional<study::RecordedAnswer> answer;
    // SelectionApplied: one question picked from a list, with no next question to go on to.
    bool oneQuestion = false;
    // QuestionsEdited: the questions that changed, and whether one of them moved to another middle
    // category while it had answers (its history and every figure grouped by category moved with it).
    QList<qint64> editedIds;
    bool categoryMoved = false;
};

} // namespace mirevo

Q_DECLARE_METATYPE(mirevo::SessionChange)
