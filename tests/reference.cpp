/*
 * Works the kept figures out again by grouping or counting the whole history table, or the
 * question table, on each call. The statement functions only build SQL; rowsOf and db.scalar run
 * it. differencesFromFreshCount pairs five statements of the program with their counterparts here
 * and compares the rows by position and value, so column lists and sort order have to agree on
 * both sides. The selection half hands the program's own builders a different set of counting
 * expressions and leaves the rest to them.
 */
#include "reference.h"

#include "core/answer/marks.h"
#include "core/bank/bankdomain.h"
#include "core/bank/examlist.h"
#include "core/bank/examname.h"
#include "core/stats/questioncounts.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mirevo {

namespace stats::reference {

Statement questionRates(QuestionRateOrder order)
{
    // The cast keeps the division real: with 4 answers and 1 wrong, 1-1/4 gives 75, while integer
    // division would make 1/4 zero and the rate 100. This rate is not rounded, unlike the ones per
    // category, exam and day.
    return Statement(QStringLiteral("SELECT id,exam_name,number,category,keyword,count(id) AS ansa,"
                                    "(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                                    "(1-CAST(sum(mis) AS REAL)/count(id))*100 AS corate "
                                    "FROM \"qbpm:qbrecord\" GROUP BY id,exam_name,number,category,keyword")
                     + questionRateOrderBy(order));
}

Statement categoryRates()
{
    return Statement("SELECT category_number,category_main,category,count(id) AS ansa,"
                     "(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                     "round((1-CAST(sum(mis) AS REAL)/count(id))*100) AS corate "
                     "FROM \"qbpm:qbrecord\" GROUP BY category_number,category_main,category "
                     "ORDER BY category_number,category_main,category");
}

// Ordered as the menu's list of exams orders them.
Statement examRates()
{
    const ExamOrderKeys keys = examOrderKeys(QStringLiteral("r.exam_name"));
    // The four texts go in with one arg call, which replaces the markers in a single pass, so a
    // percent sign inside an inserted expression is left alone. The alias r gives those
    // expressions a qualified exam name to refer to.
    return Statement(QStringLiteral("SELECT r.exam_name,count(id) AS ansa,(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                                    "round((1-CAST(sum(mis) AS REAL)/count(id))*100) AS corate,%1 AS questions,"
                                    "%2 AS own_exam,%3 AS paper_order "
                                    "FROM \"qbpm:qbrecord\" r GROUP BY r.exam_name ORDER BY %4")
                         .arg(questionsInUse(QStringLiteral("r.exam_name")), keys.own, keys.paper,
                              examOrder(QStringLiteral("r.exam_name"))));
}

Statement dayRates()
{
    // Here the cast is on the numerator: 2 correct of 3 gives 66.67, rounded to 67. The constant
    // 70 is repeated in each row as the column pass.
    return Statement("SELECT study_date,count(id) AS ansc,(count(id)-sum(mis)) AS correctc,sum(mis) AS misc,"
                     "round((CAST(count(id)-sum(mis) AS REAL)/count(id))*100) AS crate,70 AS pass "
                     "FROM \"qbpm:qbrecord\" GROUP BY study_date ORDER BY study_date");
}

Statement questionCounts()
{
    // coalesce turns the NULL that sum returns for a question with nothing but NULL marks into 0.
    // The ORDER BY matters because the comparison goes by row position.
    return Statement("SELECT ID,count(*) AS answers,coalesce(sum(MIS),0) AS wrongs FROM \"qbpm:qbrecord\" "
                     "WHERE ID IS NOT NULL GROUP BY ID ORDER BY ID");
}

Statement categoryCount(int row, CountKind kind)
{
    // The total row has no category condition, so the judgement condition must open with WHERE
    // there and with and elsewhere. Any other row has to be a valid middle category, as the
    // lookup's result is dereferenced at once.
    const bool total = row == LastAnswerCounts::kTotalRow;
    QStringList lines{QStringLiteral("SELECT count(*)"), QStringLiteral("FROM qbpm")};
    Statement s;
    if (!total) {
        lines << QStringLiteral("WHERE category=:category ");
        s.bind(QStringLiteral(":category"), middleCategory(row)->name);
    }
    const QString where = total ? QStringLiteral("WHERE ") : QStringLiteral("and ");
    if (kind == CountKind::Answered) {
        // AND binds tighter than OR, so without the parentheses a category row would also count
        // the wrong answers of all other categories.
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

QString differencesFromFreshCount(Database &db)
{
    const QList<QPair<Statement, Statement>> pairs{
        {stats::questionRates(QuestionRateOrder::StartUp), reference::questionRates(QuestionRateOrder::StartUp)},
        {stats::categoryRates(), reference::categoryRates()},
        {stats::examRates(), reference::examRates()},
        {stats::dayRates(), reference::dayRates()},
        {stats::questionCounts(), reference::questionCounts()},
    };
    for (const auto &[kept, fresh] : pairs) {
        const auto got = test::rowsOf(db, kept);
        const auto want = test::rowsOf(db, fresh);
        // A changed value or order counts as a difference too, so the two row numbers in the
        // message can be equal.
        if (got != want)
            return QStringLiteral("%1: %2 rows kept, %3 counted").arg(kept.sql).arg(got.size()).arg(want.size());
    }
    return {};
}

LastAnswerCounts lastAnswerCounts(Database &db)
{
    std::array<CategoryCounts, LastAnswerCounts::kRows> rows;
    // Rows are numbered from 1 but stored from 0, so row 24, the total, lands in rows[23]. Three
    // statements per row make 72 in all.
    for (int n = 1; n <= LastAnswerCounts::kRows; ++n) {
        CategoryCounts &c = rows[n - 1];
        c.all = db.scalar(categoryCount(n, CountKind::All)).toInt();
        c.answered = db.scalar(categoryCount(n, CountKind::Answered)).toInt();
        c.correct = db.scalar(categoryCount(n, CountKind::Correct)).toInt();
    }
    return LastAnswerCounts(rows);
}

} // namespace stats::reference

namespace selection::reference {

namespace {

const HistoryCounts &wholeHistory()
{
    // The second argument is itself the text %1. The single-pass arg puts it where %2 stood and
    // does not replace it again, so the finished text keeps one open marker for the HAVING
    // condition.
    static const HistoryCounts counts{
        QStringLiteral("count(ID)"), QStringLiteral("sum(MIS)"),
        QStringLiteral("ID IN (SELECT ID FROM %1 GROUP BY ID,EXAM_NAME,NUMBER,CATEGORY,KEYWORD HAVING %2)")
            .arg(schema::kAnswerTable, QStringLiteral("%1"))};
    return counts;
}

} // namespace

Statement byCorrectRate(RateRange range)
{
    return selection::byCorrectRate(range, wholeHistory());
}

Statement byAnswerCount(Counted counted, int times)
{
    return selection::byAnswerCount(counted, times, wholeHistory());
}

Statement randomDraw(DrawPool pool, int size)
{
    return selection::randomDraw(pool, size, wholeHistory());
}

} // namespace selection::reference

} // namespace mirevo

namespace mirevo::test {

QList<QVariantList> rowsOf(Database &db, const Statement &statement)
{
    QSqlQuery query = db.exec(statement);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

} // namespace mirevo::test
