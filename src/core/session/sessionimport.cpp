// The study session's writes of questions brought in from a past paper's PDFs.
#include "core/session/studysession.h"

namespace mirevo {

BankSummary StudySession::importQuestions(const QList<BankQuestion> &questions)
{
    Database &db = openDatabase();
    // A bank update: a question the learner edited keeps their text, and the history keeps the exam and
    // category it was answered under, so no answer moves.
    const BankSummary summary = writeBank(db, questions, {}, EditedRule::Keep);
    QList<qint64> ids;
    for (const BankQuestion &q : questions)
        ids << q.id;
    questionsEdited(ids, false);
    return summary;
}

} // namespace mirevo
