#pragma once

#include "core/merge/merge.h"
#include "core/storage/database.h"

#include <QDateTime>
#include <QString>

namespace mirevo {

// Another computer's file is hostile until checked: its shape first, on a connection of its own that
// trusts nothing in it, before any row is read; then every value that would come in.
namespace merge {

// OTHER has exactly the shape a Mirevo file of its version has: the tables, their exact columns, the
// indexes and the trigger that the program's own create and upgrade steps make up to that version
// (built in memory, so steps added later are expected automatically), nothing else (no view, no other
// trigger, no generated or hidden column, no WITHOUT ROWID table), and its pages are whole. Throws
// Refused (NotMirevo naming the object, Newer, Damaged, Missing).
void checkShape(const QString &otherPath);

// A fault met while opening or reading OTHER, told as a refusal of OTHER (never as a fault of the
// learner's file).
Refused refusalFor(const DbError &error, const QString &path);

// The values that would come in, on TARGET's connection with OTHER attached as otherName and the new
// answers found in temp.merge_new: each answer's question ID (present, in TARGET's bank), date-time
// (the stored form, a real moment, not more than a day after now), study date (the date-time's day),
// letter (ア to エ), mark and MIS (as the bank's correct answer judges the letter) and answer time; each
// incoming run's times and seconds; the check marks of the questions whose marks come from OTHER.
// Throws Refused (BadRows) with how many rows are wrong and the first of them.
void checkIncoming(Database &target, const QString &otherName, const QString &otherPath, const QDateTime &now,
                   const QString &newRuns);

} // namespace merge
} // namespace mirevo
