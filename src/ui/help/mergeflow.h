#pragma once

#include "core/merge/merge.h"

#include <QString>

#include <functional>

class QWidget;

namespace mirevo {

// "別のPCの学習データを取り込む…" as the learner goes through it: a file dialog for the other computer's
// copy of qbpm.db, a confirmation with what will come in ("解答 1,234 件、起動履歴 56 件を取り込みます"),
// a progress dialog while it comes in, and a message with the result. A refusal or a fault is shown and
// ends it with nothing changed.
struct MergeFlow
{
    // Counts what would come in, writing nothing (throws merge::Refused or DbError).
    std::function<merge::Counts(const QString &path)> preview;
    // Brings it in (throws merge::Refused or DbError).
    std::function<merge::Merged(const QString &path, const merge::Progress &progress)> merge;

    // Returns whether anything came in.
    bool run(QWidget *parent, const QString &startFolder) const;
};

} // namespace mirevo
