#pragma once

#include "core/merge/merge.h"

#include <QString>


class QWidget;

namespace mirevo {
class StudySession;
}

namespace mirevo {

// "別のPCの学習データを取り込む…" as the learner goes through it: a file dialog for the other computer's
// copy of qbpm.db, a confirmation with what will come in ("解答 1,234 件、起動履歴 56 件を取り込みます"),
// a progress dialog while it comes in, and a message with the result. A refusal or a fault is shown and
// ends it with nothing changed.
struct MergeFlow
{
    // The check, the count and the merge run on a thread of their own with a connection of their own
    // (DatabaseJob), so the window keeps painting while a large file comes in; the session reads its
    // results again afterwards.
    StudySession &session;

    // Returns whether anything came in.
    bool run(QWidget *parent, const QString &startFolder) const;
};

} // namespace mirevo
