#include "core/selection/statements.h"

#include "core/storage/schema.h"
#include "core/storage/timetext.h"

namespace mirevo::selection {

namespace {

// Orders of the menu selections. ID last only settles ties of exam and number, which a sound bank
// never has, so that the same choice always gives the same order.
const QString kNewestExamFirst = QStringLiteral(" ORDER BY EXAM_NAME DESC,NUMBER,ID");
const QString kByCategoryNewestExamFirst = QStringLiteral(" ORDER BY category_number,EXAM_NAME DESC,NUMBER,ID");
const QString kById = QStringLiteral(" ORDER BY ID");
// Orders of the key points list; ID last only settles ties, as above.
const QString kPointsByCategory = QStringLiteral(" ORDER BY category_number,KEYWORD,EXAM_NAME DESC,NUMBER,ID");
const QString kPointsByKeyword = QStringLiteral(" ORDER BY KEYWORD,EXAM_NAME DESC,NUMBER,ID");

// "SELECT <columns> FROM qbpm" + WHERE of the non-empty conditions joined by AND + order. Selections of
// questions carry the list columns; the key point list also shows and exports the texts.
Statement questions(const QStringList &conditions, const QString &order,
                    const QString &columns = schema::listColumns())
{
    QString sql = QStringLiteral("SELECT %1 FROM qbpm").arg(columns);
    QStringList parts;
    for (const QString &c : conditions)
        if (!c.isEmpty())
            parts << c;
    if (!parts.isEmpty())
        sql += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return Statement(sql + order);
}

Statement correctRate(const HistoryCounts &counts, RateRange range)
{
    // The rate is 100 * correct / answers, unrounded. It is compared in whole numbers (correct*100 against
    // bound*answers) so that a rate of exactly 20, 40, 60 or 80 never slips below its bound by a
    // floating-point rest (1 - 4/5 is 0.19999... in doubles).
    const QString correct = QStringLiteral("(%1-%2)").arg(counts.answers, counts.wrongs);
    if (range == RateRange::Zero)
        return questions({counts.condition.arg(correct + QStringLiteral("=0"))}, kByCategoryNewestExamFirst);
    int low = 0;
    int high = 0;
    switch (range) {
    case RateRange::Zero: break;
    case RateRange::From1To19: low = 1; high = 20; break;
    case RateRange::From20To39: low = 20; high = 40; break;
    case RateRange::From40To59: low = 40; high = 60; break;
    case RateRange::From60To79: low = 60; high = 80; break;
    case RateRange::From80To100: low = 80; high = 100; break;
    }
    // Every range but the last excludes its upper bound; the last includes 100.
    const QString upper = range == RateRange::From80To100 ? QStringLiteral("<=") : QStringLiteral("<");
    const QString test = QStringLiteral("%1*100>=:low*%3 AND %1*100%2:high*%3").arg(correct, upper, counts.answers);
    return questions({counts.condition.arg(test)}, kByCategoryNewestExamFirst).bind(":low", low).bind(":high", high);
}

Statement answerCount(const HistoryCounts &counts, Counted counted, int times)
{
    const QString count = counted == Counted::Wrong ? counts.wrongs
                                                    : QStringLiteral("%1-%2").arg(counts.answers, counts.wrongs);
    const QString compare = times >= kTimesOrMore ? QStringLiteral(">=") : QStringLiteral("=");
    return questions({counts.condition.arg(count + compare + QStringLiteral(":times"))}, kByCategoryNewestExamFirst)
        .bind(":times", std::min(times, kTimesOrMore));
}

Statement draw(const HistoryCounts &counts, DrawPool pool, int size)
{
    QString condition;
    switch (pool) {
    case DrawPool::All: break;
    case DrawPool::WrongAtLeastOnce: condition = counts.condition.arg(counts.wrongs + QStringLiteral(">=1")); break;
    case DrawPool::Unanswered: condition = modeCondition(SelectionMode::Unanswered); break;
    }
    // random() is drawn anew for every row and every run, so each press shuffles afresh.
    QString sql = QStringLiteral("SELECT %1,random() AS key FROM qbpm").arg(schema::listColumns());
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY key LIMIT :size");
    return Statement(sql).bind(":size", size);
}

} // namespace

const Columns &listColumns()
{
    static const Columns columns{list::kId,      list::kExamName, list::kNumber,  list::kCategoryNumber,
                                 list::kCategory, list::kCategoryMain, list::kKeyword, list::kHantei,
                                 list::kCkmark,   list::kStudyDate};
    return columns;
}

const Columns &pointColumns()
{
    static const Columns columns = listColumns()
        + Columns{points::kQuestState, points::kAnswer, points::kCorrect, points::kExplainState, points::kPoint};
    return columns;
}

Statement allQuestions()
{
    return Statement(QStringLiteral("SELECT %1 FROM qbpm ORDER BY ID").arg(schema::listColumns()));
}

Statement allPoints()
{
    return Statement(QStringLiteral("SELECT %1 FROM qbpm ORDER BY category_number,keyword,id")
                         .arg(schema::questionColumns()));
}

Statement oneQuestion(qint64 id)
{
    return questions({QStringLiteral("ID=:id")}, QString()).bind(":id", id);
}

Statement byIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return questions({QStringLiteral("0")}, QString());
    // Each id is bound twice: once in the list, once in the order.
    QStringList names;
    QString order = QStringLiteral(" ORDER BY CASE ID");
    for (int i = 0; i < ids.size(); ++i) {
        names << QStringLiteral(":id%1").arg(i);
        order += QStringLiteral(" WHEN :at%1 THEN %1").arg(i);
    }
    order += QStringLiteral(" END");
    Statement statement = questions({QStringLiteral("ID IN (%1)").arg(names.join(u','))}, order);
    for (int i = 0; i < ids.size(); ++i) {
        statement.bind(QStringLiteral(":id%1").arg(i), ids.at(i));
        statement.bind(QStringLiteral(":at%1").arg(i), ids.at(i));
    }
    return statement;
}

QString modeCondition(SelectionMode mode)
{
    switch (mode) {
    case SelectionMode::Unanswered:
        return QStringLiteral("HANTEI IS NULL");
    case SelectionMode::WrongLastTime:
        return QStringLiteral("HANTEI='×'");
    case SelectionMode::Checked:
        return QStringLiteral("CKMARK='◆'");
    case SelectionMode::All:
        break;
    }
    return {};
}

Statement allByMode(SelectionMode mode)
{
    return questions({modeCondition(mode)}, kNewestExamFirst);
}

Statement byExam(const QString &exam, SelectionMode mode)
{
    return questions({QStringLiteral("EXAM_NAME=:exam"), modeCondition(mode)}, kById).bind(":exam", exam);
}

Statement byMiddleCategory(const QString &category, SelectionMode mode)
{
    return questions({QStringLiteral("CATEGORY=:category"), modeCondition(mode)}, kNewestExamFirst)
        .bind(":category", category);
}

Statement toLearnInMiddleCategory(const QString &category)
{
    const QString notLearnt = QStringLiteral("(%1 OR %2)").arg(modeCondition(SelectionMode::Unanswered),
                                                                modeCondition(SelectionMode::WrongLastTime));
    return questions({QStringLiteral("CATEGORY=:category"), notLearnt}, kNewestExamFirst).bind(":category", category);
}

Statement byLargeCategory(const QString &category, SelectionMode mode)
{
    return questions({QStringLiteral("category_main=:category"), modeCondition(mode)}, kByCategoryNewestExamFirst)
        .bind(":category", category);
}

Statement byQuestionText(const QString &text, SelectionMode mode)
{
    // The whole pattern is one bound value: a quote in the text is searched like any other character,
    // while the learner's own '%' and '_' still work as wildcards (there is no ESCAPE clause).
    return questions({QStringLiteral("QUEST_STATE LIKE :pattern"), modeCondition(mode)}, kNewestExamFirst)
        .bind(":pattern", u'%' + text + u'%');
}

Statement byWrongDay(WrongDays days, const QDate &today)
{
    // Whole day numbers: julianday() of an ISO date is a day number plus one half, so the integer parts of
    // two dates differ by the number of calendar days between them, across month and year ends. A null
    // study_date gives null and is never selected.
    const QString daysAgo = QStringLiteral(
        "(cast(julianday(:today) AS integer)-cast(julianday(study_date) AS integer))");
    int nearest = 0;
    int farthest = 0; // -1: no upper bound
    switch (days) {
    case WrongDays::Today: nearest = farthest = 0; break;
    case WrongDays::Yesterday: nearest = farthest = 1; break;
    case WrongDays::TwoDaysAgo: nearest = farthest = 2; break;
    case WrongDays::ThreeToSevenDaysAgo: nearest = 3; farthest = 7; break;
    case WrongDays::EightToFourteenDaysAgo: nearest = 8; farthest = 14; break;
    case WrongDays::FifteenOrMoreDaysAgo: nearest = 15; farthest = -1; break;
    }
    Statement s = farthest < 0
        ? questions({daysAgo + QStringLiteral(">=:nearest"), modeCondition(SelectionMode::WrongLastTime)},
                    kNewestExamFirst)
        : questions({daysAgo + QStringLiteral(" BETWEEN :nearest AND :farthest"),
                     modeCondition(SelectionMode::WrongLastTime)},
                    kNewestExamFirst);
    s.bind(":today", timetext::storeDate(today)).bind(":nearest", nearest);
    if (farthest >= 0)
        s.bind(":farthest", farthest);
    return s;
}

Statement answeredOn(const QDate &day)
{
    return questions({QStringLiteral("ID IN (SELECT ID FROM %1 WHERE study_date=:day)").arg(schema::kAnswerTable)},
                     kNewestExamFirst)
        .bind(":day", timetext::storeDate(day));
}

const HistoryCounts &keptCounts()
{
    static const HistoryCounts counts{QStringLiteral("ansa"), QStringLiteral("misa"),
                                      QStringLiteral("ID IN (SELECT ID FROM stat_question WHERE %1)")};
    return counts;
}

Statement byCorrectRate(RateRange range, const HistoryCounts &counts)
{
    return correctRate(counts, range);
}

Statement byAnswerCount(Counted counted, int times, const HistoryCounts &counts)
{
    return answerCount(counts, counted, times);
}

Statement randomDraw(DrawPool pool, int size, const HistoryCounts &counts)
{
    return draw(counts, pool, size);
}

Statement pointsByMode(SelectionMode mode)
{
    return questions({modeCondition(mode)}, kPointsByCategory, schema::questionColumns());
}

Statement pointsByCategory(const QString &category, SelectionMode mode)
{
    return questions({QStringLiteral("CATEGORY=:category"), modeCondition(mode)}, kPointsByKeyword,
                     schema::questionColumns())
        .bind(":category", category);
}

} // namespace mirevo::selection
