#include "core/review/examday.h"

#include "core/bank/bankdomain.h"
#include "core/answer/answer.h"
#include "core/review/memoryweights.h"

#include <QSqlQuery>

namespace mirevo::review {

double chanceOn(const QuestionMemory &memory, const QDate &day, const Weights &w)
{
    return memory::chanceFromRecall(memory.retrievabilityOn(day, w));
}

ExamDayData ExamDayData::load(Database &db)
{
    ExamDayData data;
    data.m_weights = memoryWeights(db);
    const QHash<qint64, QuestionMemory> memories = loadAll(db);
    QSqlQuery q = db.exec(Statement("SELECT ID,CATEGORY FROM qbpm"));
    while (q.next()) {
        // By CATEGORY text, as the menu's panel and today's forecast count.
        const int category = middleCategoryNumber(q.value(1).toString());
        if (!category)
            continue;
        const qint64 id = q.value(0).toLongLong();
        Question question{category, std::nullopt};
        if (const auto m = memories.constFind(id); m != memories.constEnd())
            question.memory = *m;
        data.m_questions.insert(id, question);
    }
    // Each question's first answer as stored: the smallest rowid of its ID, found in the (ID, MIS) index
    // without reading the history's rows (by answer time it costs seconds at a million answers; the two
    // differ only for answers a merge brought in from before this computer's first).
    q = db.exec(Statement(R"(SELECT ID,MIS FROM "qbpm:qbrecord" WHERE rowid IN )"
                          R"((SELECT min(rowid) FROM "qbpm:qbrecord" WHERE ID IS NOT NULL AND MIS IS NOT NULL GROUP BY ID))"));
    while (q.next()) {
        const auto it = data.m_questions.constFind(q.value(0).toLongLong());
        data.m_first.add(it == data.m_questions.constEnd() ? 0 : it->category, q.value(1).toInt() == 0);
    }
    return data;
}

void ExamDayData::apply(const study::RecordedAnswer &recorded)
{
    const auto it = m_questions.find(recorded.answer.id);
    if (it != m_questions.end() && recorded.memoryAfter.id == recorded.answer.id)
        it->memory = recorded.memoryAfter;
    if (!recorded.memoryBefore)
        m_first.add(it == m_questions.end() ? 0 : it->category, recorded.answer.judgement.right);
}

void ExamDayData::undo(const study::RecordedAnswer &recorded)
{
    const auto it = m_questions.find(recorded.answer.id);
    if (it != m_questions.end() && recorded.memoryAfter.id == recorded.answer.id)
        it->memory = recorded.memoryBefore;
    if (!recorded.memoryBefore)
        m_first.remove(it == m_questions.end() ? 0 : it->category, recorded.answer.judgement.right);
}

stats::Forecast ExamDayData::forecastOn(const stats::Forecast &rate, const QDate &day) const
{
    if (!rate.valid())
        return rate;
    std::array<double, stats::kCategories> sum{};
    std::array<int, stats::kCategories> count{};
    for (const Question &q : m_questions) {
        const int i = q.category - 1;
        sum[i] += q.memory ? chanceOn(*q.memory, day, m_weights) : m_first.chance(q.category);
        ++count[i];
    }
    std::array<double, stats::kCategories> chances{};
    for (int i = 0; i < stats::kCategories; ++i)
        chances[i] = count[i] ? sum[i] / count[i] : m_first.chance(i + 1);
    return stats::withChances(rate, chances);
}

ExamDayForecast ExamDayData::forecast(const stats::Forecast &today, const QDate &examDay) const
{
    ExamDayForecast f;
    f.day = examDay;
    if (!today.valid())
        return f;
    const stats::Forecast on = forecastOn(today, examDay);
    for (int i = 0; i < stats::kCategories; ++i)
        f.categoryChance[i] = on.categories[i].chance;
    f.chance = on.chance;
    f.expectedScore = on.expectedScore;
    f.passChance = on.passChance;
    f.passZoneChance = on.passZoneChance;
    f.valid = true;
    return f;
}

} // namespace mirevo::review
