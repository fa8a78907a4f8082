#pragma once

#include "core/bank/bank.h"
#include "core/editor/draftcheck.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace mirevo {
class Database;
}

namespace mirevo::editor {

// One draft's problems, by its place in the list handed to storeDrafts.
struct DraftProblems
{
    int draft = 0;
    QList<FieldProblem> problems;
};

struct StoredDrafts
{
    QList<qint64> added;   // IDs that were new
    QList<qint64> changed; // IDs whose bank fields differed and were written
    // IDs whose middle category moved while they had answers: their history rows and kept statistics
    // moved with them.
    QList<qint64> categoryMoved;
    // When any draft fails a check nothing is stored, and these say why.
    QList<DraftProblems> refused;

    bool ok() const { return refused.isEmpty(); }
};

// The checks storeDrafts runs before writing, reading the database only: each draft's own (checkDraft),
// an ID used twice in the list, and the same exam and number as another question.
QList<DraftProblems> checkDrafts(Database &db, const QList<BankQuestion> &drafts, const ImageCheck &imageCheck);

// Stores new and changed drafts in one transaction, or nothing when a check fails. A changed question
// keeps its answers, marks and memo; it is marked as the learner's edit (a bank update keeps it). When
// its middle category moves, every history row of it moves too, and the kept statistics with them, so
// they equal a fresh count over the history. now is when the edit was made. Throws DbError.
StoredDrafts storeDrafts(Database &db, const QList<BankQuestion> &drafts, const ImageCheck &imageCheck,
                         const QDateTime &now);

// An ID above every ID in use (questions and the history), for a new question.
qint64 freshId(Database &db);
// The stored question with this ID as a draft, figures included; nullopt when there is none.
std::optional<BankQuestion> loadDraft(Database &db, qint64 id);
// The source line (出典) of a question; empty when it has none.
QString sourceOf(Database &db, qint64 id);
// A new draft: a fresh ID, the given exam and category, empty texts, four choice lines to fill in.
BankQuestion newDraft(Database &db, const QString &examName, int categoryNumber);
// A copy of a question under a fresh ID, numbered after the last question of its exam.
BankQuestion copiedDraft(Database &db, const BankQuestion &original);

// How many answers the question has in the history; only a question with none can be deleted.
qint64 answerCount(Database &db, qint64 id);
// Deletes a question with no answers (and its memo and set-aside mark). Throws DbError when it has
// answers or is on a running mock paper; nothing is deleted then.
void deleteQuestion(Database &db, qint64 id);
// Sets a question aside (使わない) or takes it back into use.
void setUnused(Database &db, qint64 id, bool unused);
bool isUnused(Database &db, qint64 id);

} // namespace mirevo::editor
