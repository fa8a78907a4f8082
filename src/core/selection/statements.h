#pragma once

#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDate>

namespace mirevo::selection {

// What every selection of questions returns (the question list's columns and the study page's header
// fields), in this order; the figures and long texts are read by id when a question is shown.
namespace list {
inline constexpr Column kId = schema::question::kId;
inline constexpr Column kExamName = schema::question::kExamName;
inline constexpr Column kNumber = schema::question::kNumber;
inline constexpr Column kCategoryNumber = schema::question::kCategoryNumber;
inline constexpr Column kCategory = schema::question::kCategory;
inline constexpr Column kCategoryMain = schema::question::kCategoryMain;
inline constexpr Column kKeyword = schema::question::kKeyword;
inline constexpr Column kHantei = schema::question::kHantei;
inline constexpr Column kCkmark = schema::question::kCkmark;
inline constexpr Column kStudyDate = schema::question::kStudyDate;
} // namespace list
const Columns &listColumns();

// What the key points lists return: the list's columns and the texts (the figures are read by id).
namespace points {
using namespace list;
inline constexpr Column kQuestState = schema::question::kQuestState;
inline constexpr Column kAnswer = schema::question::kAnswer;
inline constexpr Column kCorrect = schema::question::kCorrect;
inline constexpr Column kExplainState = schema::question::kExplainState;
inline constexpr Column kPoint = schema::question::kPoint;
} // namespace points
const Columns &pointColumns();

// Every question in stored order: what the selection query holds when the program starts.
Statement allQuestions();

// Every question for the key points list, by category number, keyword and id.
Statement allPoints();

// One question by its id: what the selection holds after a jump from a list.
Statement oneQuestion(qint64 id);

// The questions with the given ids, in the order given (a set's wrong answers, to try them again). No
// ids: no question.
Statement byIds(const QList<qint64> &ids);

// The four-way limit of the menu's filter panels and of the key points page, in the order of their radio
// items: never answered, wrong at the last answer (※), marked for review, all.
enum class SelectionMode { Unanswered, WrongLastTime, Checked, All };

// The condition a mode adds on a question row (HANTEI and CKMARK of qbpm); empty for All. A mark that
// was taken off holds one blank, so it is not "checked".
QString modeCondition(SelectionMode mode);

// "全てから問題選択": newest exam first, then by question number.
Statement allByMode(SelectionMode mode);
// "試験から問題選択": the questions of one exam paper, by id.
Statement byExam(const QString &exam, SelectionMode mode);
// "中分類から問題選択": one middle category, newest exam first, then by question number.
Statement byMiddleCategory(const QString &category, SelectionMode mode);
// The questions still to learn in one middle category: never answered or wrong at the last answer, newest
// exam first, then by question number (the pass forecast's "study this next").
Statement toLearnInMiddleCategory(const QString &category);
// "大分類から問題選択": one large category, by category number, newest exam first, question number.
Statement byLargeCategory(const QString &category, SelectionMode mode);
// "問題文の文字列から選択": question text containing the search text anywhere. The text is taken as typed
// (no trimming); '%' and '_' in it keep acting as LIKE pattern characters, quotes are plain characters.
Statement byQuestionText(const QString &text, SelectionMode mode);

// Days since a wrong last answer, by the learner's local calendar days; the radio items of
// "最後の解答で間違えている日から問題選択" in order.
enum class WrongDays { Today, Yesterday, TwoDaysAgo, ThreeToSevenDaysAgo, EightToFourteenDaysAgo, FifteenOrMoreDaysAgo };
// Questions whose last answer was wrong and was given in the chosen range of days before today. A
// study_date after today (the clock was set back) lies in no range.
Statement byWrongDay(WrongDays days, const QDate &today);

// The questions answered on one day (a day of the study calendar), each once, newest exam first, then by
// question number.
Statement answeredOn(const QDate &day);

// Where the history selections below read a question's answer and wrong counts, per group of its history
// (its answers grouped by id, exam, number, category and keyword, as the rate views group them):
// `condition` holds %1 for the test on `answers` and `wrongs`. The program reads the counts each answer
// keeps up to date (keptCounts); a test may give the same counts grouped over the whole history.
struct HistoryCounts
{
    QString answers;
    QString wrongs;
    QString condition;
};
const HistoryCounts &keptCounts();

// Correct-rate ranges over a question's whole answer history, in the order of the radio items of
// "全解答履歴の問題別正解率から選択": 0%, 1-19%, 20-39%, 40-59%, 60-79%, 80-100%.
enum class RateRange { Zero, From1To19, From20To39, From40To59, From60To79, From80To100 };
Statement byCorrectRate(RateRange range, const HistoryCounts &counts = keptCounts());

// What "全解答履歴の間違い、正解の回数から選択" counts.
enum class Counted { Wrong, Correct };
// Questions answered wrongly (or correctly) exactly `times` times over the whole history; times 8 means
// 8 or more ("8回以上").
constexpr int kTimesOrMore = 8;
Statement byAnswerCount(Counted counted, int times, const HistoryCounts &counts = keptCounts());

// The pool of the random draw: all questions, those answered wrongly at least once over the whole
// history (even if answered correctly since), or those never answered.
enum class DrawPool { All, WrongAtLeastOnce, Unanswered };
// At most `size` questions of the pool in a fresh random order (the whole pool when it is smaller). The
// rows carry an extra last column, kDrawKey, the random sort key.
inline constexpr Column kDrawKey{"key"};
Statement randomDraw(DrawPool pool, int size, const HistoryCounts &counts = keptCounts());

// The key points list ("全てからポイント選択"): by category number, keyword, newest exam first, question
// number.
Statement pointsByMode(SelectionMode mode);
// The key points of one middle category ("中分類からポイント選択"): by keyword, newest exam first,
// question number.
Statement pointsByCategory(const QString &category, SelectionMode mode);

} // namespace mirevo::selection
