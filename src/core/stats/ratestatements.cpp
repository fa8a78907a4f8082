#include "core/stats/ratestatements.h"

namespace mirevo::stats {

namespace {

// Where two groups tie on every given sort key (the same question answered under two bank versions),
// the exam, number and keyword settle the order, so the result never depends on the engine's whim.
QString questionOrder(QuestionRateOrder order)
{
    return order == QuestionRateOrder::StartUp
        ? QStringLiteral(" ORDER BY corate,coa,category,keyword,id,exam_name,number")
        : QStringLiteral(" ORDER BY corate,coa,category,id,keyword,exam_name,number");
}

} // namespace

namespace reference {

Statement questionRates(QuestionRateOrder order)
{
    return Statement(QStringLiteral("SELECT id,exam_name,number,category,keyword,count(id) AS ansa,"
                                    "(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                                    "(1-CAST(sum(mis) AS REAL)/count(id))*100 AS corate "
                                    "FROM \"qbpm:qbrecord\" GROUP BY id,exam_name,number,category,keyword")
                     + questionOrder(order));
}

Statement categoryRates()
{
    return Statement("SELECT category_number,category_main,category,count(id) AS ansa,"
                     "(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                     "round((1-CAST(sum(mis) AS REAL)/count(id))*100) AS corate "
                     "FROM \"qbpm:qbrecord\" GROUP BY category_number,category_main,category "
                     "ORDER BY category_number,category_main,category");
}

Statement examRates()
{
    return Statement("SELECT exam_name,count(id) AS ansa,(count(id)-sum(mis)) AS coa,sum(mis) AS misa,"
                     "round((1-CAST(sum(mis) AS REAL)/count(id))*100) AS corate "
                     "FROM \"qbpm:qbrecord\" GROUP BY exam_name ORDER BY exam_name");
}

Statement dayRates()
{
    return Statement("SELECT study_date,count(id) AS ansc,(count(id)-sum(mis)) AS correctc,sum(mis) AS misc,"
                     "round((CAST(count(id)-sum(mis) AS REAL)/count(id))*100) AS crate,70 AS pass "
                     "FROM \"qbpm:qbrecord\" GROUP BY study_date ORDER BY study_date");
}

} // namespace reference

// From the summaries the answer table's trigger keeps, with the very expressions the reference applies to
// count(ID) and sum(MIS): the same integers give the same real rate to the last bit, so rows and ties
// sort alike.
Statement questionRates(QuestionRateOrder order)
{
    return Statement(QStringLiteral("SELECT ID,EXAM_NAME,NUMBER,CATEGORY,KEYWORD,ansa,(ansa-misa) AS coa,misa,"
                                    "(1-CAST(misa AS REAL)/ansa)*100 AS corate FROM stat_question")
                     + questionOrder(order));
}

Statement categoryRates()
{
    return Statement("SELECT category_number,CATEGORY_main,CATEGORY,ansa,(ansa-misa) AS coa,misa,"
                     "round((1-CAST(misa AS REAL)/ansa)*100) AS corate "
                     "FROM stat_category ORDER BY category_number,category_main,category");
}

Statement examRates()
{
    return Statement("SELECT EXAM_NAME,ansa,(ansa-misa) AS coa,misa,"
                     "round((1-CAST(misa AS REAL)/ansa)*100) AS corate FROM stat_exam ORDER BY exam_name");
}

Statement dayRates()
{
    return Statement("SELECT study_date,ansa AS ansc,(ansa-misa) AS correctc,misa AS misc,"
                     "round((CAST(ansa-misa AS REAL)/ansa)*100) AS crate,70 AS pass "
                     "FROM stat_day ORDER BY study_date");
}

} // namespace mirevo::stats
