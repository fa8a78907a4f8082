/*
 * Counts questions by their last-answer mark, per category and in total. load() fills the rows
 * from the database; after that apply() and undo() adjust them in memory through move(), without a
 * query. Each recorded answer must therefore be passed on exactly once, or the figures drift from
 * the table.
 */
#include "core/stats/lastanswercounts.h"

#include "core/bank/bankdomain.h"
#include "core/answer/answer.h"
#include "core/answer/marks.h"

#include <QSqlQuery>

namespace mirevo::stats {

namespace {

bool isAnswered(const QString &mark)
{
    return mark == kRight || mark == kWrong;
}

} // namespace

int LastAnswerCounts::rowOf(const QString &category)
{
    return middleCategoryNumber(category);
}

LastAnswerCounts LastAnswerCounts::load(Database &db)
{
    LastAnswerCounts counts;
    // A CASE without ELSE gives NULL, which count() skips, so unanswered questions add only to the
    // first count.
    QSqlQuery query = db.exec(Statement("SELECT CATEGORY,count(*),"
                                        "count(CASE WHEN HANTEI=:right OR HANTEI=:wrong THEN 1 END),"
                                        "count(CASE WHEN HANTEI=:right2 THEN 1 END) "
                                        "FROM qbpm GROUP BY CATEGORY")
                                  .bind(QStringLiteral(":right"), kRight)
                                  .bind(QStringLiteral(":wrong"), kWrong)
                                  .bind(QStringLiteral(":right2"), kRight));
    CategoryCounts &total = counts.m_rows[kTotalRow - 1];
    while (query.next()) {
        const CategoryCounts group{query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()};
        // Row number 0 means an unknown category: its group gets no row of its own but still
        // enters the total below.
        if (const int n = rowOf(query.value(0).toString()))
            counts.m_rows[n - 1] = group;
        total.all += group.all;
        total.answered += group.answered;
        total.correct += group.correct;
    }
    return counts;
}

const CategoryCounts &LastAnswerCounts::row(int n) const
{
    Q_ASSERT(n >= 1 && n <= kRows);
    return m_rows[n - 1];
}

void LastAnswerCounts::apply(const study::RecordedAnswer &recorded)
{
    move(recorded.answer.category, recorded.previousMark, recorded.answer.judgement.mark());
}

void LastAnswerCounts::undo(const study::RecordedAnswer &recorded)
{
    move(recorded.answer.category, recorded.answer.judgement.mark(), recorded.previousMark);
}

void LastAnswerCounts::move(const QString &category, const QString &before, const QString &after)
{
    const auto change = [&](CategoryCounts &c) {
        // From wrong to right, answered changes by 1 - 1 = 0 and correct by 1; from unanswered to
        // wrong, answered rises by 1 and correct stays.
        c.answered += int(isAnswered(after)) - int(isAnswered(before));
        c.correct += int(after == kRight) - int(before == kRight);
    };
    if (const int n = rowOf(category))
        change(m_rows[n - 1]);
    change(m_rows[kTotalRow - 1]);
}

} // namespace mirevo::stats
