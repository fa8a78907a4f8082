#pragma once

#include "core/storage/column.h"
#include "core/storage/database.h"

namespace mirevo {
class QueryDataset;
namespace study {
struct Answer;
}
}

namespace mirevo::stats {

// The per-question rates list the weakest questions first. At start-up (and on the hidden refresh button)
// equal rates are ordered by correct count, category, keyword and id; after an answer the keyword is left
// out, so equal questions of one category are listed by id.
enum class QuestionRateOrder { StartUp, AfterAnswer };

// The four correct-rate results that the rate pages and charts show, computed from the whole answer
// history. Result columns, in this order:
//   questionRates: id, exam_name, number, category, keyword, ansa, coa, misa, corate (real, not rounded)
//   categoryRates: category_number, category_main, category, ansa, coa, misa, corate (rounded)
//   examRates:     exam_name, ansa, coa, misa, corate (rounded), questions, own_exam, paper_order; in the
//                  order of every list of exams (examname.h): past papers newest first, the learner's own
//                  names after them; questions are the bank's questions in use of that exam (0 for an exam
//                  the bank no longer holds), own_exam and paper_order that order's keys
//   dayRates:      study_date, ansc, correctc, misc, crate (rounded), pass (always 70); oldest day first
// A group is keyed by the history row's own exam, category and keyword, which a later bank update may
// change in the question table: old answers keep their group. Rates are real quotients (never SQLite's
// integer division) and rounded by SQLite's round(). They read the summaries that each answer keeps up to
// date (see schema::buildStatistics), so their cost does not grow with the history.
Statement questionRates(QuestionRateOrder order);
// The ORDER BY clause of the per-question rates in that order (with its leading space).
QString questionRateOrderBy(QuestionRateOrder order);
Statement categoryRates();
Statement examRates();
Statement dayRates();

// The columns of the four results, named as above.
namespace questionrate {
inline constexpr Column kId{"id"};
inline constexpr Column kExamName{"exam_name"};
inline constexpr Column kNumber{"number"};
inline constexpr Column kCategory{"category"};
inline constexpr Column kKeyword{"keyword"};
inline constexpr Column kAnswers{"ansa"};
inline constexpr Column kCorrect{"coa"};
inline constexpr Column kWrong{"misa"};
inline constexpr Column kRate{"corate"};
} // namespace questionrate
namespace categoryrate {
inline constexpr Column kCategoryNumber{"category_number"};
inline constexpr Column kCategoryMain{"category_main"};
inline constexpr Column kCategory{"category"};
inline constexpr Column kAnswers{"ansa"};
inline constexpr Column kCorrect{"coa"};
inline constexpr Column kWrong{"misa"};
inline constexpr Column kRate{"corate"};
} // namespace categoryrate
namespace examrate {
inline constexpr Column kExamName{"exam_name"};
inline constexpr Column kAnswers{"ansa"};
inline constexpr Column kCorrect{"coa"};
inline constexpr Column kWrong{"misa"};
inline constexpr Column kRate{"corate"};
inline constexpr Column kQuestions{"questions"};
inline constexpr Column kOwnExam{"own_exam"};
inline constexpr Column kPaperOrder{"paper_order"};
} // namespace examrate
namespace dayrate {
inline constexpr Column kStudyDate{"study_date"};
inline constexpr Column kAnswers{"ansc"};
inline constexpr Column kCorrect{"correctc"};
inline constexpr Column kWrong{"misc"};
inline constexpr Column kRate{"crate"};
inline constexpr Column kPass{"pass"};
} // namespace dayrate
const Columns &questionRateColumns();
const Columns &categoryRateColumns();
const Columns &examRateColumns();
const Columns &dayRateColumns();

// The four results as a window shows them.
struct RateDatasets
{
    QueryDataset &questions;
    QueryDataset &categories;
    QueryDataset &exams;
    QueryDataset &days;
};
// Reads all four (start-up, the refresh button), the per-question rates in the given order.
void loadRates(const RateDatasets &shown, QuestionRateOrder order);
// After the answer stored as the history row with this rowid: each result reads the one group the answer
// changed and moves that row to its place, so the cost does not grow with the questions or the history.
// The rows are those the statements above would return, in their order (the per-question rates in the
// after-answer order: shown in the start-up order, they are read whole once). Throws DbError.
void applyAnswer(const RateDatasets &shown, qint64 rowid);

// After the answer was taken back (its row gone from the history): each result reads the group the answer
// belonged to, by the answer's own values, and moves it to its place; a result whose group went with the
// answer is read whole (a first answer of a question, a day or an exam).
void applyUndo(const RateDatasets &shown, const study::Answer &answer);

} // namespace mirevo::stats
