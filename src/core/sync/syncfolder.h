#pragma once

#include "core/merge/merge.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace mirevo {

class Database;

// A folder that two or more computers share (a file-sync service's folder, a USB stick) keeps their
// learning data in step with no file carried by hand: at each close a computer leaves a snapshot of its
// database there under its own device name, and at each start it merges every other device's snapshot
// that changed since it last merged it (the merge of core/merge, so nothing is counted twice and a
// hostile file is refused). Everything it remembers is in the settings table: the folder, this
// device's name, and per snapshot the version last merged or refused.
namespace sync {

// This computer as the snapshots name it. The ID is made once and kept in the database with the host
// name beside it: a database copied to another computer finds another host name there and makes an ID
// of its own, so the two never write each other's snapshot.
struct Device
{
    QString id;   // letters, digits and dashes only: part of a file name
    QString name; // as the other computers show it ("ノートPC から")
    QString host;
};

// The folder chosen on the help page; empty when none (then nothing of this happens).
QString folder(Database &db);
// Stores the folder (an empty text turns syncing off). Throws DbError.
void setFolder(Database &db, const QString &folder);

// This computer's device, made (and stored) when the database has none or was copied from another host.
// Throws DbError.
Device ensureDevice(Database &db, const QString &hostName);

// The snapshot file of a device in the folder: "mirevo-sync-<id>.db".
QString snapshotFileName(const Device &device);

// Writes this computer's snapshot (a consistent copy of databasePath, written under a temporary name,
// flushed and renamed). A folder that is not there (a stick not plugged in) is an error, never made.
// Throws DbError.
void writeSnapshot(const QString &databasePath, const QString &folder, const Device &self);

// One other device's snapshot that was merged.
struct Merged
{
    QString file;   // the snapshot's file name
    QString device; // the other device's name as it stored it
    merge::Counts counts;
    QString backup; // the copy made before it came in; empty when nothing came in
};
// One snapshot refused (told once per version of the file).
struct Refusal
{
    QString file;
    QString text; // merge::Refused's text, naming the snapshot in the folder
};
struct Outcome
{
    QList<Merged> merged;
    QList<Refusal> refused;
    int unchanged = 0; // snapshots merged or refused before in this version
    int busy = 0;      // snapshots that changed while they were read: tried again next time
    qint64 answers() const;
    // "ノートPC から 解答 35 件" / "新しい解答はありません".
    QString summary() const;
};

// Merges every other device's snapshot in folder whose version (size and time) differs from the one
// last merged or refused, each through a local copy so that the sync service may replace the file
// meanwhile. Stores the version of each merged or refused snapshot and, when answers came in, the last
// sync's line. Writes nothing when no snapshot changed. Throws DbError for a fault of the target or a
// folder that cannot be read.
Outcome syncFrom(Database &target, const QString &folder, const Device &self, const QDateTime &now,
                 const merge::Progress &progress = {});

// "最後の同期: 2026/12/15 08:12 ノートPC から 解答 35 件", or an empty text before the first sync that
// brought answers.
QString lastSyncLine(Database &db);

} // namespace sync
} // namespace mirevo
