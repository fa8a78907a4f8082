#pragma once

// The figures the program keeps per answer, computed again the slow way, over the whole history or the
// whole question table, as they are defined: the reference the kept figures are tested (and benchmarked)
// against. Test code only.

#include "core/selection/statements.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"

namespace mirevo {

namespace stats::reference {

// The four rate results grouped over every history row, in the same columns and order.
Statement questionRates(QuestionRateOrder order);
Statement categoryRates();
Statement examRates();
Statement dayRates();

// Each question's answers and wrong answers counted over every history row.
Statement questionCounts();

// The panel's counts as one statement each, over the whole question table: row 1..23 counts the questions
// of that middle category, row 24 all questions.
enum class CountKind { All, Answered, Correct };
Statement categoryCount(int row, CountKind kind);
// All 24 rows by those statements.
LastAnswerCounts lastAnswerCounts(Database &db);

// Every figure kept per answer (the four rate results, each question's counts) against the same figures
// counted over the whole history: the first difference ("statement: n rows kept, m counted"), or an
// empty text.
QString differencesFromFreshCount(Database &db);

} // namespace stats::reference

namespace selection::reference {

// The history selections with the counts grouped over the whole history instead of the kept ones.
Statement byCorrectRate(RateRange range);
Statement byAnswerCount(Counted counted, int times);
Statement randomDraw(DrawPool pool, int size);

} // namespace selection::reference

namespace test {
// Every row a statement returns, each as its values in column order.
QList<QVariantList> rowsOf(Database &db, const Statement &statement);
} // namespace test

} // namespace mirevo
