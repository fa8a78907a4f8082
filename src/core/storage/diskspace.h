#pragma once

#include <QString>

#include <functional>

namespace mirevo::diskspace {

// Bytes that this program may still write on the volume holding path (-1 when the volume cannot be
// asked). Tests put a probe of their own in place of the file system's figure.
using Probe = std::function<qint64(const QString &path)>;

// The file system's own figure, through QStorageInfo.
qint64 systemAvailable(const QString &path);
// Through the probe in place (the file system's unless a test replaced it).
qint64 available(const QString &path);
// Puts probe in place (an empty one brings back the file system's); returns the one it replaced.
Probe setProbe(Probe probe);

// Room a run needs besides what the write-ahead log left by the last run will add to the database file
// when it is copied in: one log grown to the engine's automatic copy-in point (about 4 MiB), its
// shared-memory index, the pages the answers add to the database and the statistics' indexes, with
// room to spare. Below this the engine can meet a full disk while it writes into its memory-mapped
// index, which ends the program with a bus error instead of an error it could report.
constexpr qint64 kRunReserve = 8 * 1024 * 1024;

// The free space a writing run of the database at databasePath needs: its log's size and kRunReserve.
qint64 neededToWrite(const QString &databasePath);
// Whether the database's volume has that room now.
bool roomToWrite(const QString &databasePath);
// The free space a backup copy of the database needs: a whole copy of it (file and log) on top of what
// the running program needs to go on writing.
qint64 neededForCopy(const QString &databasePath);

// Whether a file system error met while writing is best told as a full disk: the volume holding path
// has less than `needed` bytes left (or next to nothing at all).
bool looksFull(const QString &path, qint64 needed = 0);

} // namespace mirevo::diskspace
