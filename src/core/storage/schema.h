#pragma once

#include "core/storage/column.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mirevo {

class Database;

namespace schema {

// The database file beside the executable, named after its question table.
inline const QString kDatabaseFileName = QStringLiteral("qbpm.db");

// Bumped whenever the schema changes; each step of upgrade() moves one version on.
constexpr int kVersion = 10;
// The version whose step added the statistics kept per answer.
constexpr int kStatisticsVersion = 4;
// The version whose step added the review memory kept per answer.
constexpr int kReviewVersion = 6;
// The version whose step added the source line, the learner's edits and set-aside questions, and memos.
constexpr int kEditorVersion = 8;
// The version whose step indexed the history by study date.
constexpr int kStudyDateIndexVersion = 9;
// The version whose step kept which past exam a mock paper was, if it was one.
constexpr int kPastPaperVersion = 10;

// The three tables. SQLite's table and column names are case-insensitive, so statements may write "qbpm"
// or "QBPM" for the same table. The colon in the other two names needs the double quotes.
inline const QString kQuestionTable = QStringLiteral("qbpm");
inline const QString kAnswerTable = QStringLiteral("\"qbpm:qbrecord\"");
inline const QString kRunTable = QStringLiteral("\"qbpm:gcount\"");

// The question table's columns.
namespace question {
inline constexpr Column kId{"ID"};
inline constexpr Column kExamName{"EXAM_NAME"};
inline constexpr Column kNumber{"NUMBER"};
inline constexpr Column kCategoryNumber{"category_number"};
inline constexpr Column kCategory{"CATEGORY"};
inline constexpr Column kCategoryMain{"category_main"};
inline constexpr Column kKeyword{"KEYWORD"};
inline constexpr Column kHantei{"HANTEI"}; // the last answer's mark
inline constexpr Column kCkmark{"CKMARK"}; // marked for review
inline constexpr Column kStudyDate{"study_date"};
inline constexpr Column kQuestState{"QUEST_STATE"};
inline constexpr Column kAnswer{"ANSWER"};
inline constexpr Column kCorrect{"CORRECT"};
inline constexpr Column kExplainState{"EXPLAIN_STATE"};
inline constexpr Column kPoint{"POINT"};
inline constexpr Column kQuestFig{"QUEST_FIG"};
inline constexpr Column kExplainFig{"EXPLAIN_FIG"};
inline constexpr Column kSource{"SOURCE"}; // where the question came from, shown under it
} // namespace question

// The questions the learner edited in the program (a bank update keeps their version), by ID, with when.
inline const QString kEditedTable = QStringLiteral("question_edited");
namespace edited {
inline constexpr Column kId{"ID"};
inline constexpr Column kEditedAt{"edited_at"}; // a local date-time
} // namespace edited

// The questions the learner set aside (使わない): no selection, mock paper or due list offers them, and
// their history stays in every rate.
inline const QString kUnusedTable = QStringLiteral("question_unused");

// The learner's memo of each question: never touched by a bank update; a merge keeps the newer edit. An
// emptied memo keeps its row with the time it was emptied, so that a merge carries the emptying too.
inline const QString kMemoTable = QStringLiteral("memo");
namespace memo {
inline constexpr Column kId{"ID"};
inline constexpr Column kText{"memo_text"};
inline constexpr Column kEditedAt{"edited_at"}; // a local date-time
} // namespace memo

// The answer table's columns (one row per answer), in their fixed order (answerColumns()).
namespace answer {
inline constexpr Column kExamName{"EXAM_NAME"};
inline constexpr Column kNumber{"NUMBER"};
inline constexpr Column kCategory{"CATEGORY"};
inline constexpr Column kCategoryNumber{"category_number"};
inline constexpr Column kCategoryMain{"CATEGORY_main"};
inline constexpr Column kKeyword{"KEYWORD"};
inline constexpr Column kAns{"ANS"}; // the letter chosen
inline constexpr Column kHantei{"HANTEI"};
inline constexpr Column kDateTime{"DATE_TIME"};
inline constexpr Column kId{"ID"};
inline constexpr Column kMis{"MIS"}; // 0 right, 1 wrong
inline constexpr Column kStudyDate{"study_date"};
inline constexpr Column kAnsTime{"ans_time"};
} // namespace answer

// The run log table's columns (one row per run of the program).
namespace run {
inline constexpr Column kStartDateTime{"START_DATE_TIME"};
inline constexpr Column kEndDateTime{"END_DATE_TIME"};
inline constexpr Column kStudyTime{"STUDY_TIME"};
inline constexpr Column kStudyDate{"STUDY_DATE"};
inline constexpr Column kStudySec{"STUDY_SEC"};
} // namespace run

// The three tables' columns, in the tables' order (the question table without its two figures).
const Columns &answerColumns();
const Columns &runColumns();

// The question table's columns except the two figures. Selections list these instead of "*": figures
// are large, so they stay out of the rows that selections, counts and aggregates scan, and are loaded
// by question id when shown.
QString questionColumns();
// What a selection of questions holds: the columns its list and the study page's header fields show,
// and what an answer copies into the history. The question, choices, explanation and key point are read
// by question id when the study page shows the question, so a selection never carries them.
QString listColumns();
// The bank's own fields of a question (everything but the learner's HANTEI, CKMARK and study_date).
QStringList bankFields();
// The 13 fields of an answer row, in their fixed order.
QStringList answerFields();

// Told how far a long upgrade step has come, so the window can show it.
using Progress = std::function<void(int done, int total)>;

// The upgrade step that replays the history into each question's review memory needs the memory model,
// which sits above storage: the review layer hands it in (review::installUpgradeStep) before a file of an
// older version is opened. Without it that step refuses, and the file stays as it was.
using Step = std::function<void(Database &db, const Progress &progress)>;
void setMemoryStep(Step step);

void create(Database &db);
// Creates the schema as a file of this version has it (1 to kVersion): the first tables and the upgrade
// steps up to that version, as a file made then and upgraded since holds them.
void createAt(Database &db, int version);
// Brings an older database up to kVersion; throws on a file newer than this program knows. Each step runs
// in its own transaction: a failed step leaves the file as the step before left it.
void upgrade(Database &db, const Progress &progress = {});
// Checks, by reading only, that the three tables are there with their columns and that the file is not
// from a newer version: a foreign SQLite file, or one with our table names but other columns, is refused.
void verify(Database &db);
// Whether upgrade() has steps to run on this file.
bool needsUpgrade(Database &db);

// The statistics kept up to date by each answer: the answer counts and wrong counts of each group of the
// four correct-rate results (stat_question, stat_category, stat_exam, stat_day) and of each question
// (question_counts). A trigger on the answer table moves them inside the transaction that stores the
// answer, so no history row is ever left out of them.
// Builds them from the whole history (replacing any there are), inside the caller's transaction, a slice
// of rowsPerSlice history rows at a time, telling progress after each slice.
void buildStatistics(Database &db, const Progress &progress = {}, qint64 rowsPerSlice = 50000);
// Takes the history row with this rowid out of the statistics, as if it had never been stored: inside the
// caller's transaction, before the row is deleted. A group left with no answer goes.
void removeFromStatistics(Database &db, qint64 rowid);
// Moves the kept figures of one question's history rows while changeRows changes the rows' keys (their
// category, when the learner moves the question): the rows are taken out of every summary group by group,
// changed, and put back, inside the caller's transaction, so the summaries equal a fresh count after.
void moveQuestionHistory(Database &db, qint64 id, const std::function<void()> &changeRows);
// Removes them and their trigger; a large history can then be written quickly and counted once.
void dropStatistics(Database &db);
} // namespace schema
} // namespace mirevo
