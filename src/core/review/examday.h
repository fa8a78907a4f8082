#pragma once

#include "core/review/reviewstate.h"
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

// "If I reviewed nothing more until the exam": today's forecast moved to the exam day by the memory
// model. An answered question is right then with R(exam day) + (1 − R)/4 (remembered, or a lucky guess
// among four letters); a never answered one with its category's chance today. A category's chance is the
// mean over its questions; the weights and the binomial are today's.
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
    ExamDayForecast forecast(const stats::Forecast &today, const QDate &examDay) const;

private:
    struct Question
    {
        int category = 0; // 1 to 23
        std::optional<QuestionMemory> memory;
    };
    QHash<qint64, Question> m_questions;
    Weights m_weights = kWeights; // the learner's, as stored when loaded
};

} // namespace review
} // namespace mirevo
