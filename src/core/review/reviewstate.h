#pragma once

#include "core/memory/memory.h"
#include "core/storage/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace mirevo::review {

// When each question is next due for review, kept per answer in review_state (ID, stability, difficulty,
// last_date, due_date): the memory model's state after the question's last answer. Each stored answer
// moves its question's row inside the answer's own transaction; replay() computes the same from the whole
// history and is the reference the kept rows are tested against.

// The learner's target retention as stored (kDefaultRetention until set).
double targetRetention(Database &db);
// Stores a new target retention (kMinRetention to kMaxRetention, else DbError) and moves every question's
// due date to it, in one transaction of its own.
void setTargetRetention(Database &db, double retention);

// The kept row of a question, or nullopt when it was never answered.
std::optional<QuestionMemory> loadMemory(Database &db, qint64 id);
// Every kept row, by id.
QHash<qint64, QuestionMemory> loadAll(Database &db);

// One stored answer moves its question's row; inside the caller's transaction (the answer's own). Returns
// the memory before (nullopt: first answer) and after.
struct Applied
{
    std::optional<QuestionMemory> before;
    QuestionMemory after;
};
Applied applyAnswer(Database &db, const ReviewedAnswer &answer);
// The same for answers stored together (a mock exam's end, a merge), in history order; inside the
// caller's transaction.
void applyAnswers(Database &db, const QList<ReviewedAnswer> &answers);
// Puts a question's row back as it was before an answer (nullopt: removes it), when the answer is taken
// back; inside the caller's transaction.
void restoreMemory(Database &db, qint64 id, const std::optional<QuestionMemory> &before);

using Progress = std::function<void(int done, int total)>;
// Every question's memory computed from the whole history in answer order, reading rowsPerSlice rows at
// a time and telling progress after each slice: the reference for the kept rows.
QHash<qint64, QuestionMemory> replay(Database &db, const Progress &progress = {}, qint64 rowsPerSlice = 50000);
// Replaces the kept rows with replay(), inside the caller's transaction (the upgrade step, and after a
// merge brought in answers out of order).
void rebuild(Database &db, const Progress &progress = {}, qint64 rowsPerSlice = 50000);

// Hands the schema the part of its upgrade step that replays the history there is into the table
// (schema::setMemoryStep). Everything that opens a learner's file calls it first; calling it again is harmless.
void installUpgradeStep();

// Questions due for review on a day (due date on or before it), lowest chance of recall that day first,
// ties by ID: a selection of the menu's kind (the list columns).
Statement dueOn(const QDate &day);
// How many questions are due on a day (on or before it).
int dueCount(Database &db, const QDate &day);

// A row of the due list.
struct DueRow
{
    qint64 id = 0;
    QString exam;
    int number = 0;
    QString category;
    double retrievability = 0; // on the day asked for
    double stability = 0;
    QDate due;
    QDate last; // the last answer's study date
    // Where the due list puts it among others on `day`: lowest chance of recall first, ties by ID.
    bool comesBefore(const DueRow &other, const QDate &day) const;
    bool operator==(const DueRow &) const = default;
};
// The questions dueOn(day) selects, in its order, with their figures.
QList<DueRow> dueRows(Database &db, const QDate &day);
// The row of one question if it is due on a day (on or before it).
std::optional<DueRow> dueRow(Database &db, qint64 id, const QDate &day);
// How many questions fall due on each of the `days` days after `day` (index 0: the day after).
QList<int> dueAhead(Database &db, const QDate &day, int days = 30);

} // namespace mirevo::review
