#pragma once

#include "core/storage/database.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QThread;

namespace mirevo {

// The daily copies of the learner's database, in a folder "backups" beside the database file (wherever
// that file lives), named after it and the day: backups/qbpm-2024-05-01.db. Restoring one is copying it
// back over the database file while the program is closed.
namespace backup {

constexpr int kKept = 7;

QString folderFor(const QString &databasePath);
// The copies that exist, oldest first.
QStringList existing(const QString &databasePath);
// What a copy cut off halfway left behind (a ".part" file and the engine's journal beside it), on any
// day. Removes them and returns how many files went.
int removeParts(const QString &databasePath);

// Makes today's copy unless it is already there, then removes the oldest beyond kKept, never the copy
// just made (a clock set back finds newer copies than today's). The copy is a consistent snapshot
// made by the engine through a connection of its own that only reads, so answers go on being stored
// while it is made; it is written under a temporary name and renamed when complete, so a copy that
// failed halfway never passes for a good one. Parts left by copies cut off on any day are removed
// first. Without room for a whole copy on the disk nothing is written. Returns the new copy's path, or
// an empty text when today's copy already existed. Throws DbError when it cannot be made.
QString makeDaily(const QString &databasePath, const QDate &today);

// The day's copy made on a thread of its own, so that the window never waits for it. Destroying the
// job waits for a copy under way.
class DailyJob : public QObject
{
    Q_OBJECT

public:
    DailyJob(const QString &databasePath, const QDate &today, QObject *parent = nullptr);
    ~DailyJob() override;

    void start();
    bool isRunning() const;
    // Blocks until the copy is through (at once when it never started).
    void wait();

signals:
    // In the thread that started the job, once the copy is through. made is the new copy's path, empty
    // when today's copy was already there; error holds why no copy could be made.
    void finished(const QString &made, const std::optional<mirevo::DbError> &error);

private:
    QString m_databasePath;
    QDate m_today;
    QThread *m_thread = nullptr;
};

// The engine's own consistent copy of the database file at target in folder (made when missing):
// through a connection of its own that only reads, written under target + ".part", flushed to the disk
// and renamed when complete, so a copy cut off never passes for a good one (and a file-sync service
// never carries half a file). Refused without room for a whole copy. Throws DbError.
void copyInto(const QString &databasePath, const QString &folder, const QString &target);

// A copy made just before another computer's answers are brought in, made the same way and named after
// the moment: backups/qbpm-merge-2024-05-01-235950.db. These are not daily copies: the last kKeptMerges
// of them are kept beside the daily ones. Returns the copy's path; throws DbError.
constexpr int kKeptMerges = 3;
QString makeBeforeMerge(Database &db, const QDateTime &now);

} // namespace backup
} // namespace mirevo
