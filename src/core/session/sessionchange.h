#pragma once

#include "core/answer/answer.h"

#include <QList>
#include <QMetaType>

#include <optional>

namespace mirevo {

// What changed in a study session: each write of the session sends exactly one change of its own kind.
// Views patch what they show from it: an answer moves one question's groups, a new selection restarts the
// study page, a merged history is read again. New kinds go at the end, each with its one-line comment.
struct SessionChange
{
    enum class Kind {
        Opened,           // start-up read what it could; every view shows its figures
        SelectionApplied, // qryQuestSelect holds a new set (`oneQuestion`: one question picked from a list)
        AnswerRecorded,   // one answer was stored: `answer`
        AnswerUndone,     // one answer of this run was taken back: `answer` is what it had changed; the
                          // selection's cursor is on its question (`oneQuestion`: alone in a new set)
        HistoryMerged,    // another computer's history came in; every result was read again
        ExamDateChanged,  // the learner set a new exam day
        CountsReloaded,   // the menu panel's counts were counted again
        QuestionMarked,   // a question's check mark was put on or taken off: `question`, `checked`
        RetentionChanged, // the target retention changed, and with it every due date
        PaperScored,      // a mock paper was scored: its answers are in the history, the figures moved by them
        MockPaperChanged, // a mock paper was started, or a choice or flag of the running one stored
        DayChanged,       // a new day began while the program ran; the figures bound to today were read again
        QuestionsEdited,  // the learner stored, deleted or set aside questions: `editedIds`
        MemoEdited,       // the learner's memo of one question was stored: `editedIds` holds it
        WeightsFitted,    // a fit of the memory weights was kept; when adopted, every memory was replayed
        SettingChanged,   // the learner changed a choice kept in the settings (the display scale)
    };
    Kind kind = Kind::Opened;
    // The stored (or undone) answer, for AnswerRecorded and AnswerUndone.
    std::optional<study::RecordedAnswer> answer;
    // SelectionApplied: one question picked from a list, with no next question to go on to. AnswerUndone:
    // the undone question was not in the set, and is now the one question of a new set.
    bool oneQuestion = false;
    // AnswerUndone: where the study page goes, the selection's row of the undone question (the cursor is
    // there already); -1 when the set could not be read.
    int row = -1;
    // QuestionMarked: the question and whether it is now marked.
    qint64 question = 0;
    bool checked = false;
    // QuestionsEdited: the questions that changed, and whether one of them moved to another middle
    // category while it had answers (its history and every figure grouped by category moved with it).
    QList<qint64> editedIds;
    bool categoryMoved = false;
};

} // namespace mirevo

Q_DECLARE_METATYPE(mirevo::SessionChange)
