#pragma once

#include "core/answer/answer.h"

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
        SettingChanged,   // the learner changed a choice kept in the settings (the display scale)
    };
    Kind kind = Kind::Opened;
    // The stored (or undone) answer, for AnswerRecorded and AnswerUndone.
    std::optional<study::RecordedAnswer> answer;
    // SelectionApplied: one question picked from a list, with no next question to go on to.
    bool oneQuestion = false;
};

} // namespace mirevo

Q_DECLARE_METATYPE(mirevo::SessionChange)
