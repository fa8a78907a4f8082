#pragma once

#include "core/review/reviewstate.h"
#include "core/stats/firstanswers.h"
#include "core/stats/forecast.h"

#include <QDate>
#include <QHash>

#include <array>
#include <optional>

namespace mirevo {

namespace study {
struct RecordedAnswer;
}

namespace review {

// The one model of a right answer on a day, for a whole paper: an answered question is right then with
// R(day) + (1 − R)/4 (remembered, or a lucky guess among four letters), R from its memory with the
// learner's weights; a never answered one with the share of the learner's first answers in its category
// that were right (stats::FirstAnswerRates). A category's chance is the mean over its questions; the
// papers' weights and the binomial are the forecast's. Today's figures and the exam day's differ only by
// the days between.
struct ExamDayForecast
{
    QDate day;
    std::array<double, stats::kCategories> categoryChance{}; // index 0: category 1
    double chance = 0;
    double expectedScore = 0;
    double passChance = 0;
    double passZoneChance = 0;
    bool valid = false;
};

// A right answer's chance on a day from a question's memory.
double chanceOn(const QuestionMemory &memory, const QDate &day, const Weights &w = kWeights);

// Every question's middle category and memory, read once and moved by each stored answer.
class ExamDayData
{
public:
    static ExamDayData load(Database &db);
    void apply(const study::RecordedAnswer &recorded);
    // An answer taken back: its question's memory returns to what it was before.
    void undo(const study::RecordedAnswer &recorded);
    // The forecast of a paper sat on `day`: rate's weights and papers, each category's chance from the
    // model (stats::withChances).
    stats::Forecast forecastOn(const stats::Forecast &rate, const QDate &day) const;
    ExamDayForecast forecast(const stats::Forecast &today, const QDate &examDay) const;
    const stats::FirstAnswerRates &firstAnswers() const { return m_first; }

private:
    struct Question
    {
        int category = 0; // 1 to 23
        std::optional<QuestionMemory> memory;
    };
    QHash<qint64, Question> m_questions;
    Weights m_weights = kWeights; // the learner's, as stored when loaded
    stats::FirstAnswerRates m_first;
};

} // namespace review
} // namespace mirevo
