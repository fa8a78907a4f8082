#pragma once

#include "core/review/dueplan.h"
#include "core/review/examday.h"
#include "core/selection/statements.h"
#include "core/session/follower.h"
#include "core/stats/forecast.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"
#include "core/stats/studycalendar.h"

#include <optional>

namespace mirevo {

class Clock;
class QueryDataset;
class RunLog;
class TableDataset;

// The study session's followers (see SessionFollower), one per figure.

// The answer history's table: the newest answer current. An answer appends its own row as it is stored.
class HistoryFollower : public SessionFollower
{
public:
    explicit HistoryFollower(TableDataset &answers) : m_answers(answers) {}
    void load(Database &db) override;
    void applyAnswer(Database &, const study::RecordedAnswer &) override {}
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override;

private:
    TableDataset &m_answers;
};

// The run log's table; loading it also starts this run's row (not on a read-only file), reloading does not.
class RunLogFollower : public SessionFollower
{
public:
    RunLogFollower(TableDataset &runs, RunLog &log) : m_runs(runs), m_log(log) {}
    void load(Database &db) override;
    void applyAnswer(Database &, const study::RecordedAnswer &) override {}
    void applyUndo(Database &, const study::RecordedAnswer &) override {}
    void reload(Database &db) override;

private:
    TableDataset &m_runs;
    RunLog &m_log;
};

// A result read by a statement: the first one at start-up, the same one again after a merge (the listed
// questions' marks may have come from the other computer). Answers leave it as it is.
class StatementFollower : public SessionFollower
{
public:
    StatementFollower(QueryDataset &result, Statement first) : m_result(result), m_first(std::move(first)) {}
    void load(Database &db) override;
    void applyAnswer(Database &, const study::RecordedAnswer &) override {}
    void applyUndo(Database &, const study::RecordedAnswer &) override {}
    void reload(Database &db) override;

private:
    QueryDataset &m_result;
    Statement m_first;
};

// The menu panel's counts of last-answer marks (the forecast reads them too).
class CountsFollower : public SessionFollower
{
public:
    void load(Database &db) override;
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded) override;
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override;
    const stats::LastAnswerCounts *counts() const { return m_counts ? &*m_counts : nullptr; }

private:
    std::optional<stats::LastAnswerCounts> m_counts;
};

// The recent papers' weights of each category: they follow the bank, not the history.
class PaperWeightsFollower : public SessionFollower
{
public:
    void load(Database &db) override { m_weights = stats::PaperWeights::load(db); }
    void applyAnswer(Database &, const study::RecordedAnswer &) override {}
    void applyUndo(Database &, const study::RecordedAnswer &) override {}
    void reload(Database &) override {}
    // Read now if it never could be.
    const stats::PaperWeights *weights(Database *db);
    const stats::PaperWeights *weights() const { return m_weights ? &*m_weights : nullptr; }

private:
    std::optional<stats::PaperWeights> m_weights;
};

// The four correct-rate results: an answer or its undo moves only its own groups, and each grid then
// stands where a fresh read leaves it (the first row, the latest day).
class RatesFollower : public SessionFollower
{
public:
    explicit RatesFollower(const stats::RateDatasets &rates) : m_rates(rates) {}
    void load(Database &db) override;
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded) override;
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override;

private:
    void showAsRead();
    stats::RateDatasets m_rates;
};

// Every question's memory for the exam-day forecast.
class ExamDayFollower : public SessionFollower
{
public:
    void load(Database &db) override;
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded) override;
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override;
    const review::ExamDayData *data() const { return m_data ? &*m_data : nullptr; }

private:
    std::optional<review::ExamDayData> m_data;
};

// The study calendar of today's 53 weeks: an answer or its undo moves its own day.
class CalendarFollower : public SessionFollower
{
public:
    explicit CalendarFollower(const Clock &clock) : m_clock(clock) {}
    void load(Database &db) override;
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded) override;
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override { applyAnswer(db, recorded); }
    const stats::StudyCalendar &calendar() const { return m_calendar; }

private:
    const Clock &m_clock;
    stats::StudyCalendar m_calendar;
};

// Today's review plan.
class DuePlanFollower : public SessionFollower
{
public:
    explicit DuePlanFollower(const Clock &clock) : m_clock(clock) {}
    void load(Database &db) override;
    void applyAnswer(Database &db, const study::RecordedAnswer &recorded) override;
    void applyUndo(Database &db, const study::RecordedAnswer &recorded) override;
    const review::DuePlan &plan() const { return m_plan; }

private:
    const Clock &m_clock;
    review::DuePlan m_plan;
};

} // namespace mirevo
