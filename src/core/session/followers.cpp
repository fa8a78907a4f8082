/*
 * Brings the session's figures up to date at start-up and after an answer, an undo or a bulk
 * change. Each follower is a thin step between the session's walk and the dataset or figure that
 * does the work. Counts and exam-day data sit in optionals: a missing one is read whole, a present
 * one is patched with the single answer. The session writes the database before it calls a
 * follower, so a whole read already reflects the answer or its undo.
 */
#include "core/session/followers.h"

#include "core/answer/answer.h"
#include "core/runlog/runlog.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"

namespace mirevo {

void HistoryFollower::load(Database &)
{
    m_answers.open();
    m_answers.last(); // the history shows the newest answer
}

void HistoryFollower::applyUndo(Database &, const study::RecordedAnswer &recorded)
{
    // The history lost its newest row: its cursor goes back to the newest one left.
    m_answers.forget(recorded.rowid);
    m_answers.last();
}

void RunLogFollower::load(Database &db)
{
    m_runs.open();
    if (!db.readOnly())
        m_log.start();
}

void RunLogFollower::reload(Database &)
{
    m_runs.open();
}

void StatementFollower::load(Database &)
{
    m_result.refresh(m_first);
}

void StatementFollower::reload(Database &)
{
    // The statement run last, which a selection may have put in place of m_first: a merge must not
    // throw the learner back to the start-up set.
    m_result.refresh(m_result.statement());
}

void CountsFollower::load(Database &db)
{
    m_counts = stats::LastAnswerCounts::load(db);
}

void CountsFollower::applyAnswer(Database &db, const study::RecordedAnswer &recorded)
{
    // Never read at start-up: a fresh count now holds this answer too.
    if (!m_counts)
        load(db);
    else
        m_counts->apply(recorded);
}

void CountsFollower::applyUndo(Database &db, const study::RecordedAnswer &recorded)
{
    if (!m_counts)
        load(db);
    else
        m_counts->undo(recorded);
}

const stats::PaperWeights *PaperWeightsFollower::weights(Database *db)
{
    if (!m_weights && db)
        load(*db);
    return weights();
}

void RatesFollower::showAsRead()
{
    for (QueryDataset *rates : {&m_rates.questions, &m_rates.categories, &m_rates.exams})
        rates->first();
    m_rates.days.last();
}

void RatesFollower::load(Database &)
{
    stats::loadRates(m_rates, stats::QuestionRateOrder::StartUp);
    m_rates.days.last(); // the latest answer day
}

void RatesFollower::applyAnswer(Database &, const study::RecordedAnswer &recorded)
{
    stats::applyAnswer(m_rates, recorded.rowid);
    showAsRead();
}

void RatesFollower::applyUndo(Database &, const study::RecordedAnswer &recorded)
{
    // The row has left the database by now, so the answer itself is passed where applyAnswer could
    // pass a rowid.
    stats::applyUndo(m_rates, recorded.answer);
    showAsRead();
}

void ExamDayFollower::load(Database &db)
{
    // Emptied first: if the read throws, data() gives null rather than old memories, and the next
    // answer or undo reads everything again.
    m_data.reset();
    m_data = review::ExamDayData::load(db);
}

void ExamDayFollower::applyAnswer(Database &db, const study::RecordedAnswer &recorded)
{
    if (!m_data)
        load(db);
    else
        m_data->apply(recorded);
}

void ExamDayFollower::applyUndo(Database &db, const study::RecordedAnswer &recorded)
{
    if (!m_data)
        load(db);
    else
        m_data->undo(recorded);
}

void CalendarFollower::load(Database &db)
{
    m_calendar.load(db, m_clock.today());
}

// The calendar is told the day and not the direction of the change, which is why applyUndo can
// share this path.
void CalendarFollower::applyAnswer(Database &db, const study::RecordedAnswer &recorded)
{
    if (!m_calendar.isLoaded())
        load(db);
    else
        m_calendar.applyAnswer(db, recorded.answer.at.date());
}

void DuePlanFollower::load(Database &db)
{
    m_plan.load(db, m_clock.today());
}

void DuePlanFollower::applyAnswer(Database &db, const study::RecordedAnswer &recorded)
{
    m_plan.applyAnswer(db, recorded, m_clock.today());
}

void DuePlanFollower::applyUndo(Database &db, const study::RecordedAnswer &recorded)
{
    m_plan.applyUndo(db, recorded, m_clock.today());
}

} // namespace mirevo
