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
        c.answered += int(isAnswered(after)) - int(isAnswered(before));
        c.correct += int(after == kRight) - int(before == kRight);
    };
    if (const int n = rowOf(category))
        change(m_rows[n - 1]);
    change(m_rows[kTotalRow - 1]);
}

namespace reference {

Statement categoryCount(int row, CountKind kind)
{
    const bool total = row == LastAnswerCounts::kTotalRow;
    QStringList lines{QStringLiteral("SELECT count(*)"), QStringLiteral("FROM qbpm")};
    Statement s;
    if (!total) {
        lines << QStringLiteral("WHERE category=:category ");
        s.bind(QStringLiteral(":category"), middleCategory(row)->name);
    }
    const QString where = total ? QStringLiteral("WHERE ") : QStringLiteral("and ");
    if (kind == CountKind::Answered) {
        lines << (total ? where + QStringLiteral("hantei=:right or hantei=:wrong ")
                        : where + QStringLiteral("(hantei=:right or hantei=:wrong) "));
        s.bind(QStringLiteral(":right"), kRight).bind(QStringLiteral(":wrong"), kWrong);
    } else if (kind == CountKind::Correct) {
        lines << where + QStringLiteral("hantei=:right ");
        s.bind(QStringLiteral(":right"), kRight);
    }
    s.sql = lines.join(u'\n');
    return s;
}

LastAnswerCounts lastAnswerCounts(Database &db)
{
    std::array<CategoryCounts, LastAnswerCounts::kRows> rows;
    for (int n = 1; n <= LastAnswerCounts::kRows; ++n) {
        CategoryCounts &c = rows[n - 1];
        c.all = db.scalar(categoryCount(n, CountKind::All)).toInt();
        c.answered = db.scalar(categoryCount(n, CountKind::Answered)).toInt();
        c.correct = db.scalar(categoryCount(n, CountKind::Correct)).toInt();
    }
    return LastAnswerCounts(rows);
}

} // namespace reference

} // namespace mirevo::stats
