// The study session's part in the learner's own questions: stored drafts, deleted and set-aside questions.
#include "core/session/studysession.h"

#include "core/memo/memo.h"
#include "core/selection/statements.h"
#include "core/stats/forecast.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"

namespace mirevo {

editor::StoredDrafts StudySession::storeDrafts(const QList<BankQuestion> &drafts, const ImageCheck &imageCheck)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    const editor::StoredDrafts stored = editor::storeDrafts(*m_db, drafts, imageCheck, m_clock.now());
    if (stored.ok() && !(stored.added.isEmpty() && stored.changed.isEmpty()))
        questionsEdited(stored.added + stored.changed, !stored.categoryMoved.isEmpty());
    return stored;
}

void StudySession::deleteQuestion(qint64 id)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    editor::deleteQuestion(*m_db, id);
    questionsEdited({id}, false);
}

void StudySession::setQuestionUnused(qint64 id, bool unused)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    editor::setUnused(*m_db, id, unused);
    questionsEdited({id}, false);
}

void StudySession::storeMemo(qint64 id, const QString &text)
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    if (memo::text(*m_db, id) == text)
        return;
    memo::store(*m_db, id, text, m_clock.now());
    SessionChange change;
    change.kind = SessionChange::Kind::MemoEdited;
    change.editedIds = {id};
    emit changed(change);
}

void StudySession::questionsEdited(const QList<qint64> &ids, bool categoryMoved)
{
    // Answers given before the edit would restore marks and groups the edit may have moved.
    if (categoryMoved)
        m_undoable.clear();
    std::optional<DbError> fault;
    auto step = [&](const std::function<void()> &work) {
        try {
            work();
        } catch (const DbError &error) {
            if (!fault)
                fault = error;
        }
    };
    step([&] {
        // The set read again; the question that was current stays current when it is still there.
        if (!m_qryQuestSelect->isOpen())
            return;
        const int idColumn = m_qryQuestSelect->columnIndex(schema::question::kId);
        const QVariant current = m_qryQuestSelect->isEmpty() || m_qryQuestSelect->position() < 0
            ? QVariant()
            : m_qryQuestSelect->value(m_qryQuestSelect->position(), idColumn);
        // The set keeps its questions and their order: its statement run again could pick others (an
        // edited question may no longer match, a set of unanswered questions has answered ones by now).
        QList<qint64> set;
        for (int row = 0; row < m_qryQuestSelect->recordCount(); ++row)
            set << m_qryQuestSelect->value(row, idColumn).toLongLong();
        m_qryQuestSelect->refresh(selection::byIds(set));
        for (int row = 0; current.isValid() && row < m_qryQuestSelect->recordCount(); ++row) {
            if (m_qryQuestSelect->value(row, idColumn) == current) {
                m_qryQuestSelect->moveTo(row);
                break;
            }
        }
    });
    step([&] {
        if (m_qryPointSelect->isOpen())
            m_qryPointSelect->refresh(m_qryPointSelect->statement());
    });
    step([&] { m_counts = std::make_unique<stats::LastAnswerCounts>(stats::LastAnswerCounts::load(*m_db)); });
    step([&] { m_papers = std::make_unique<stats::PaperWeights>(stats::PaperWeights::load(*m_db)); });
    if (categoryMoved) {
        step([&] {
            m_tblAnsRecord->open();
            m_tblAnsRecord->last();
        });
        step([&] { stats::loadRates(rateDatasets(), stats::QuestionRateOrder::StartUp); });
        step([&] { m_qryAnsDateCRate->last(); });
    }
    SessionChange change;
    change.kind = SessionChange::Kind::QuestionsEdited;
    change.editedIds = ids;
    change.categoryMoved = categoryMoved;
    emit changed(change);
    if (fault)
        emit failed(*fault);
}

} // namespace mirevo
