#include "core/stats/ratestatements.h"

#include "core/bank/examlist.h"
#include "core/bank/examname.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "core/answer/answer.h"

namespace mirevo::stats {

// Where two groups tie on every given sort key (the same question answered under two bank versions),
// the exam, number and keyword settle the order, so the result never depends on the engine's whim.
QString questionRateOrderBy(QuestionRateOrder order)
{
    return order == QuestionRateOrder::StartUp
        ? QStringLiteral(" ORDER BY corate,coa,category,keyword,id,exam_name,number")
        : QStringLiteral(" ORDER BY corate,coa,category,id,keyword,exam_name,number");
}

namespace {

// One of the four results as read from its summary table: the columns, computed with the very expressions
// the reference applies to count(ID) and sum(MIS), so the same integers give the same real rate to the last
// bit and rows and ties sort alike; the group's key columns (named as in the history); the columns it is
// ordered by, which set every row apart (the per-question rates take theirs from the order asked for).
struct RateResult
{
    QString columns;
    QString table;
    QStringList keys;
    QStringList order;
};

const RateResult &questionResult()
{
    static const RateResult result{
        "ID,EXAM_NAME,NUMBER,CATEGORY,KEYWORD,ansa,(ansa-misa) AS coa,misa,(1-CAST(misa AS REAL)/ansa)*100 AS corate",
        "stat_question",
        {QStringLiteral("ID"), QStringLiteral("EXAM_NAME"), QStringLiteral("NUMBER"), QStringLiteral("CATEGORY"),
         QStringLiteral("KEYWORD")},
        {}};
    return result;
}

const RateResult &categoryResult()
{
    static const RateResult result{
        "category_number,CATEGORY_main,CATEGORY,ansa,(ansa-misa) AS coa,misa,"
        "round((1-CAST(misa AS REAL)/ansa)*100) AS corate",
        "stat_category",
        {QStringLiteral("category_number"), QStringLiteral("CATEGORY_main"), QStringLiteral("CATEGORY")},
        {QStringLiteral("category_number"), QStringLiteral("CATEGORY_main"), QStringLiteral("CATEGORY")}};
    return result;
}

// The exams in the order of every list of exams, with the bank's questions of each beside its name; the
// order's keys are columns of their own, so a patched row finds its place as the statement would put it.
const RateResult &examResult()
{
    using namespace examrate;
    static const RateResult result = [] {
        const ExamOrderKeys order = examOrderKeys();
        return RateResult{
            QStringLiteral("EXAM_NAME,ansa,(ansa-misa) AS coa,misa,round((1-CAST(misa AS REAL)/ansa)*100) AS corate,"
                           "%1 AS %2,%3 AS %4,%5 AS %6")
                .arg(questionsInUse(QStringLiteral("stat_exam.EXAM_NAME")), kQuestions.name(), order.own,
                     kOwnExam.name(), order.paper, kPaperOrder.name()),
            QStringLiteral("stat_exam"),
            {QStringLiteral("EXAM_NAME")},
            {kOwnExam.name(), kPaperOrder.name(), QStringLiteral("EXAM_NAME")}};
    }();
    return result;
}

const RateResult &dayResult()
{
    static const RateResult result{"study_date,ansa AS ansc,(ansa-misa) AS correctc,misa AS misc,"
                                   "round((CAST(ansa-misa AS REAL)/ansa)*100) AS crate,70 AS pass",
                                   "stat_day",
                                   {QStringLiteral("study_date")},
                                   {QStringLiteral("study_date")}};
    return result;
}

QStringList questionOrderColumns(QuestionRateOrder order)
{
    return QString(questionRateOrderBy(order)).remove(QStringLiteral(" ORDER BY ")).split(u',');
}

Statement whole(const RateResult &result, const QStringList &order)
{
    return Statement(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                         .arg(result.columns, result.table, order.join(u',')));
}

// The one group of a result that the history row with this rowid belongs to (no row when there is none).
Statement groupOf(const RateResult &result, qint64 rowid)
{
    QStringList same;
    for (const QString &key : result.keys)
        same << QStringLiteral("s.%1 IS r.%1").arg(key);
    return Statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=(SELECT s.rowid FROM %2 s,\"qbpm:qbrecord\" r "
                                    "WHERE r.rowid=:rowid AND %3)")
                         .arg(result.columns, result.table, same.join(" AND ")))
        .bind(QStringLiteral(":rowid"), rowid);
}

// The one group of a result with these values of its keys, in the order of result.keys.
Statement groupWith(const RateResult &result, const QVariantList &values)
{
    QStringList same;
    Statement s;
    for (int i = 0; i < result.keys.size(); ++i) {
        same << QStringLiteral("%1 IS :k%2").arg(result.keys[i]).arg(i);
        s.bind(QStringLiteral(":k%1").arg(i), values.value(i));
    }
    s.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(result.columns, result.table, same.join(" AND "));
    return s;
}

// Brings one shown result up to date after a change of one group: the group moves to its place, or the
// whole result is read when it is not open in the statement it should show, or when the group is gone.
void patch(QueryDataset &dataset, const RateResult &result, const QStringList &order, const Statement &group)
{
    const Statement all = whole(result, order);
    if (!dataset.isOpen() || dataset.statement().sql != all.sql || dataset.patchRows(group, result.keys, order) == 0)
        dataset.refresh(all);
}

} // namespace

const Columns &questionRateColumns()
{
    using namespace questionrate;
    static const Columns columns{kId, kExamName, kNumber, kCategory, kKeyword, kAnswers, kCorrect, kWrong, kRate};
    return columns;
}

const Columns &categoryRateColumns()
{
    using namespace categoryrate;
    static const Columns columns{kCategoryNumber, kCategoryMain, kCategory, kAnswers, kCorrect, kWrong, kRate};
    return columns;
}

const Columns &examRateColumns()
{
    using namespace examrate;
    static const Columns columns{kExamName, kAnswers, kCorrect, kWrong, kRate, kQuestions, kOwnExam, kPaperOrder};
    return columns;
}

const Columns &dayRateColumns()
{
    using namespace dayrate;
    static const Columns columns{kStudyDate, kAnswers, kCorrect, kWrong, kRate, kPass};
    return columns;
}

Statement questionRates(QuestionRateOrder order)
{
    return whole(questionResult(), questionOrderColumns(order));
}

Statement categoryRates()
{
    return whole(categoryResult(), categoryResult().order);
}

Statement examRates()
{
    return whole(examResult(), examResult().order);
}

Statement dayRates()
{
    return whole(dayResult(), dayResult().order);
}

void loadRates(const RateDatasets &shown, QuestionRateOrder order)
{
    shown.questions.refresh(questionRates(order));
    shown.categories.refresh(categoryRates());
    shown.exams.refresh(examRates());
    shown.days.refresh(dayRates());
}

void applyAnswer(const RateDatasets &shown, qint64 rowid)
{
    patch(shown.questions, questionResult(), questionOrderColumns(QuestionRateOrder::AfterAnswer),
          groupOf(questionResult(), rowid));
    patch(shown.categories, categoryResult(), categoryResult().order, groupOf(categoryResult(), rowid));
    patch(shown.exams, examResult(), examResult().order, groupOf(examResult(), rowid));
    patch(shown.days, dayResult(), dayResult().order, groupOf(dayResult(), rowid));
}

void applyUndo(const RateDatasets &shown, const study::Answer &a)
{
    // The groups by the values the answer's history row held, as the history spells them.
    const QVariant day = timetext::storeDate(a.at.date());
    patch(shown.questions, questionResult(), questionOrderColumns(QuestionRateOrder::AfterAnswer),
          groupWith(questionResult(), {a.id, a.examName, a.number, a.category, a.keyword}));
    patch(shown.categories, categoryResult(), categoryResult().order,
          groupWith(categoryResult(), {a.categoryNumber, a.categoryMain, a.category}));
    patch(shown.exams, examResult(), examResult().order, groupWith(examResult(), {a.examName}));
    patch(shown.days, dayResult(), dayResult().order, groupWith(dayResult(), {day}));
}

} // namespace mirevo::stats
