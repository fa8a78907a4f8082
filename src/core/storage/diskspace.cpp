/*
 * Judges whether a volume has room by comparing its free bytes, from a replaceable mutex-guarded
 * probe or QStorageInfo, with needs computed from file sizes.
 */
#include "core/storage/diskspace.h"

#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

namespace mirevo::diskspace {

namespace {

// Less than this left on a volume is a full disk whatever was being written.
constexpr qint64 kNearlyNothing = 1024 * 1024;

QMutex &probeLock()
{
    static QMutex lock;
    return lock;
}

Probe &probeInPlace()
{
    static Probe probe;
    return probe;
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

qint64 systemAvailable(const QString &path)
{
    // A file that is not there yet (a new export) is asked about through its folder.
    QFileInfo info(path);
    // Climbs to the nearest existing ancestor: /data/new/out.db with only /data present ends at
    // /data.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo volume(info.absoluteFilePath());
    if (!volume.isValid())
        return -1;
    return volume.bytesAvailable();
}

qint64 available(const QString &path)
{
    Probe probe;
    {
        // Copied under the lock but called after its release, so a probe that calls setProbe
        // cannot deadlock on this non-recursive mutex.
        const QMutexLocker locked(&probeLock());
        probe = probeInPlace();
    }
    return probe ? probe(path) : systemAvailable(path);
}

Probe setProbe(Probe probe)
{
    const QMutexLocker locked(&probeLock());
    Probe previous = std::move(probeInPlace());
    probeInPlace() = std::move(probe);
    return previous;
}

qint64 neededToWrite(const QString &databasePath)
{
    return fileSize(databasePath + QStringLiteral("-wal")) + kRunReserve;
}

bool roomToWrite(const QString &databasePath)
{
    const qint64 free = available(databasePath);
    // An unknown figure (-1) counts as room here, and as not full in looksFull.
    return free < 0 || free >= neededToWrite(databasePath);
}

qint64 neededForCopy(const QString &databasePath)
{
    // The log counts twice, once for the copy and once inside neededToWrite: 100 MiB with a 4 MiB
    // log needs 100+4+4+8 = 116 MiB.
    return fileSize(databasePath) + fileSize(databasePath + QStringLiteral("-wal")) + neededToWrite(databasePath);
}

bool looksFull(const QString &path, qint64 needed)
{
    const qint64 free = available(path);
    return free >= 0 && free < std::max(needed, kNearlyNothing);
}

} // namespace mirevo::diskspace
