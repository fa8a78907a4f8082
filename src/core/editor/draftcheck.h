#pragma once

#include "core/bank/bank.h"

#include <QList>
#include <QString>

namespace mirevo::editor {

// A question being written or changed in the program is a draft: the bank's question type, its figures
// as PNG bytes (the file and line fields are unused). The editor, the bank list and the import of past
// papers all hand drafts to storeDrafts (draftstore.h).

// One check that a draft's field fails, in the bank tool's words.
struct FieldProblem
{
    QString field;  // the bank field: "EXAM_NAME", "QUEST_FIG", ... (bankrows.h's names)
    QString reason;
};

// The bank tool's checks of one row, run on a draft: fixed exam rule and category table, the four choice
// lines and the correct letter, required texts, figures that decode as PNG and are not too large. The ID
// must be positive; uniqueness against the database is storeDrafts' check.
QList<FieldProblem> checkDraft(const BankQuestion &draft, const ImageCheck &imageCheck);

// Why the figure bytes cannot be stored: too large, or not a PNG image the study page can show; empty
// when they can.
QString figureProblem(const QByteArray &bytes, const ImageCheck &imageCheck);

} // namespace mirevo::editor
