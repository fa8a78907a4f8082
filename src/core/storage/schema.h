#pragma once

#include <QString>
#include <QStringList>

namespace mirevo {

class Database;

namespace schema {

// The database file beside the executable, named after its question table.
inline const QString kDatabaseFileName = QStringLiteral("qbpm.db");

// Bumped whenever the schema changes; each step of upgrade() moves one version on.
constexpr int kVersion = 3;

// The three tables. SQLite's table and column names are case-insensitive, so statements may write "qbpm"
// or "QBPM" for the same table. The colon in the other two names needs the double quotes.
inline const QString kQuestionTable = QStringLiteral("qbpm");
inline const QString kAnswerTable = QStringLiteral("\"qbpm:qbrecord\"");
inline const QString kRunTable = QStringLiteral("\"qbpm:gcount\"");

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

void create(Database &db);
// Brings an older database up to kVersion; throws on a file newer than this program knows.
void upgrade(Database &db);
// Checks, by reading only, that the three tables are there with their columns and that the file is not
// from a newer version: a foreign SQLite file, or one with our table names but other columns, is refused.
void verify(Database &db);
// Whether upgrade() has steps to run on this file.
bool needsUpgrade(Database &db);

} // namespace schema
} // namespace mirevo
