/*
 * Judges a chosen letter against the stored one and starts an answer from a selection's current
 * row, leaving the choice, judgement, seconds and time at their defaults.
 */
#include "core/answer/answer.h"

#include "core/selection/statements.h"
#include "core/storage/dataset.h"

namespace mirevo::study {

Judgement judge(const QString &chosen, const QString &correct)
{
    // Without the empty test, no choice against an empty stored letter would count as right.
    return Judgement{!chosen.isEmpty() && chosen == correct};
}

Answer Answer::forCurrentRow(const Dataset &selection)
{
    Answer a;
    // A value that doesn't convert to a number becomes 0 without an error, here and in the int
    // fields below.
    a.id = selection.field(mirevo::selection::list::kId).toLongLong();
    a.examName = selection.text(mirevo::selection::list::kExamName);
    a.number = selection.field(mirevo::selection::list::kNumber).toInt();
    a.category = selection.text(mirevo::selection::list::kCategory);
    a.categoryNumber = selection.field(mirevo::selection::list::kCategoryNumber).toInt();
    a.categoryMain = selection.text(mirevo::selection::list::kCategoryMain);
    a.keyword = selection.text(mirevo::selection::list::kKeyword);
    return a;
}

} // namespace mirevo::study
