// The study session's part in the learner's own questions: stored drafts, deleted and set-aside questions,
// memos.
#include "core/session/studysession.h"

#include "core/bank/examlist.h"
#include "core/editor/banklist.h"
#include "core/memo/memo.h"
#include "core/selection/statements.h"
#include "core/session/followers.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"

namespace mirevo {

editor::StoredDrafts StudySession::storeDrafts(const QList<BankQuestion> &drafts, const ImageCheck &imageCheck)
{
    Database &db = openDatabase();
    const editor::StoredDrafts stored = editor::storeDrafts(db, drafts, imageCheck, m_clock.now());
    if (stored.ok() && !(stored.added.isEmpty() && stored.changed.isEmpty()))
        questionsEdited(stored.added + stored.changed, !stored.categoryMoved.isEmpty());
    return stored;
}

void StudySession::deleteQuestion(qint64 id)
{
    editor::deleteQuestion(openDatabase(), id);
    questionsEdited({id}, false);
}

void StudySession::setQuestionUnused(qint64 id, bool unused)
{
    editor::setUnused(openDatabase(), id, unused);
    questionsEdited({id}, false);
}

void StudySession::storeMemo(qint64 id, const QString &text)
{
    Database &db = openDatabase();
    if (memo::text(db, id) == text)
        return;
    memo::store(db, id, text, m_clock.now());
    SessionChange change{SessionChange::Kind::MemoEdited};
    change.editedIds = {id};
    emitChange(change);
}

void StudySession::questionsEdited(const QList<qint64> &ids, bool categoryMoved)
{
    Database &db = *m_db;
    // An undo of an earlier answer would put back the groups and counts of the category it was given in.
    if (categoryMoved)
        m_undoable.clear();
    QList<DbError> faults;
    // The study set keeps its questions and their order: its statement run again could pick others (an
    // edited question may no longer match, a set of unanswered questions has answered ones by now). The
    // current question stays current when it is still there.
    QVariant current;
    if (m_qryQuestSelect->isOpen()) {
        try {
            const int idColumn = m_qryQuestSelect->columnIndex(schema::question::kId);
            if (!m_qryQuestSelect->isEmpty() && m_qryQuestSelect->position() >= 0)
                current = m_qryQuestSelect->value(m_qryQuestSelect->position(), idColumn);
            QList<qint64> set;
            for (int row = 0; row < m_qryQuestSelect->recordCount(); ++row)
                set << m_qryQuestSelect->value(row, idColumn).toLongLong();
            m_qryQuestSelect->refresh(selection::byIds(set));
        } catch (const DbError &error) {
            faults << error;
        }
    }
    // Every figure read again: the bank's questions, categories and exams moved, not the history.
    faults << walkFollowers([&](SessionFollower &f) { f.reload(db); });
    try {
        m_papers->load(db); // the recent papers follow the bank, which changed
    } catch (const DbError &error) {
        faults << error;
    }
    if (current.isValid() && m_qryQuestSelect->isOpen()) {
        const int idColumn = m_qryQuestSelect->columnIndex(schema::question::kId);
        for (int row = 0; row < m_qryQuestSelect->recordCount(); ++row) {
            if (m_qryQuestSelect->value(row, idColumn) == current) {
                m_qryQuestSelect->moveTo(row);
                break;
            }
        }
    }
    SessionChange change{SessionChange::Kind::QuestionsEdited};
    change.editedIds = ids;
    change.categoryMoved = categoryMoved;
    emitChange(change, faults);
}

QList<ExamEntry> StudySession::exams() const
{
    return examList(openDatabase());
}

QList<editor::BankRow> StudySession::bankRows(const editor::BankFilter &filter) const
{
    return editor::bankRows(openDatabase(), filter);
}

std::optional<BankQuestion> StudySession::loadDraft(qint64 id) const
{
    return editor::loadDraft(openDatabase(), id);
}

BankQuestion StudySession::newDraft(const QString &examName, int categoryNumber) const
{
    return editor::newDraft(openDatabase(), examName, categoryNumber);
}

BankQuestion StudySession::copiedDraft(const BankQuestion &original) const
{
    return editor::copiedDraft(openDatabase(), original);
}

} // namespace mirevo
