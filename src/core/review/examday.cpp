/*
 * Forecasts a paper on a chosen day from the memory of each question. load joins the categories in
 * the question table with the stored memories, apply and undo then swap the memory of a single
 * question, and forecast averages the chances per category and weighs them with today's figures.
 * The database is read in load only, so each later answer has to be passed on through apply or
 * undo.
 */
#include "core/review/examday.h"

#include "core/bank/bankdomain.h"
#include "core/answer/answer.h"

#include <QSqlQuery>

namespace mirevo::review {

double chanceOn(const QuestionMemory &memory, const QDate &day)
{
    const double r = memory.retrievabilityOn(day);
    // The part not remembered still has one chance in four: 0.8 gives 0.8 + 0.05 = 0.85, and 0
    // gives 0.25.
    return r + (1.0 - r) / 4.0;
}

ExamDayData ExamDayData::load(Database &db)
{
    ExamDayData data;
    const QHash<qint64, QuestionMemory> memories = loadAll(db);
    QSqlQuery q = db.exec(Statement("SELECT ID,CATEGORY FROM qbpm"));
    while (q.next()) {
        // By CATEGORY text, as the menu's panel and today's forecast count.
        const int category = middleCategoryNumber(q.value(1).toString());
        // Category 0 would become index -1 in forecast, so such a question is left out.
        if (!category)
            continue;
        const qint64 id = q.value(0).toLongLong();
        Question question{category, std::nullopt};
        if (const auto m = memories.constFind(id); m != memories.constEnd())
            question.memory = *m;
        data.m_questions.insert(id, question);
    }
    return data;
}

void ExamDayData::apply(const study::RecordedAnswer &recorded)
{
    const auto it = m_questions.find(recorded.answer.id);
    if (it != m_questions.end() && recorded.memoryAfter.id == recorded.answer.id)
        it->memory = recorded.memoryAfter;
}

void ExamDayData::undo(const study::RecordedAnswer &recorded)
{
    const auto it = m_questions.find(recorded.answer.id);
    // An empty memoryBefore leaves the question without a memory, and forecast then uses its
    // category's chance again.
    if (it != m_questions.end() && recorded.memoryAfter.id == recorded.answer.id)
        it->memory = recorded.memoryBefore;
}

ExamDayForecast ExamDayData::forecast(const stats::Forecast &today, const QDate &examDay) const
{
    ExamDayForecast f;
    f.day = examDay;
    // Without valid figures for today there are no weights to use; the result carries the day and
    // stays invalid.
    if (!today.valid())
        return f;
    std::array<double, stats::kCategories> sum{};
    std::array<int, stats::kCategories> count{};
    for (const Question &q : m_questions) {
        const int i = q.category - 1;
        sum[i] += q.memory ? chanceOn(*q.memory, examDay) : today.category(q.category).chance;
        ++count[i];
    }
    for (int i = 0; i < stats::kCategories; ++i) {
        const stats::CategoryForecast &c = today.category(i + 1);
        // Two questions at 0.85 and 0.25 give 0.55. A category without questions keeps today's
        // chance, which also avoids dividing by zero.
        f.categoryChance[i] = count[i] ? sum[i] / count[i] : c.chance;
        f.chance += c.weight * f.categoryChance[i];
    }
    f.expectedScore = 100.0 * f.chance;
    // The binomial takes every question of the paper as independent with the same overall chance,
    // so f.chance must be summed up before this point.
    f.passChance = stats::binomialAtLeast(stats::kExamQuestions, f.chance, stats::questionsFor(stats::kPassMark));
    f.passZoneChance = stats::binomialAtLeast(stats::kExamQuestions, f.chance, stats::questionsFor(stats::kPassZone));
    f.valid = true;
    return f;
}

} // namespace mirevo::review
