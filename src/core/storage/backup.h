#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mirevo {

class Database;

// The daily copies of the learner's database, in a folder "backups" beside the database file (wherever
// that file lives), named after it and the day: backups/qbpm-2024-05-01.db. Restoring one is copying it
// back over the database file while the program is closed.
namespace backup {

constexpr int kKept = 7;

QString folderFor(const QString &databasePath);
// The copies that exist, oldest first.
QStringList existing(const QString &databasePath);

// Makes today's copy unless it is already there, then removes the oldest beyond kKept. The copy is a
// consistent snapshot made by the engine while the database stays open, written under a temporary name
// and renamed when complete, so a copy that failed halfway never passes for a good one. Returns the new
// copy's path, or an empty text when today's copy already existed. Throws DbError when it cannot be made.
QString makeDaily(Database &db, const QDate &today);

// A copy made just before another computer's answers are brought in, made the same way and named after
// the moment: backups/qbpm-merge-2024-05-01-235950.db. These are not daily copies: the last kKeptMerges
// of them are kept beside the daily ones. Returns the copy's path; throws DbError.
constexpr int kKeptMerges = 3;
QString makeBeforeMerge(Database &db, const QDateTime &now);

} // namespace backup
} // namespace mirevo
