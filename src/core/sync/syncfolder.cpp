#include "core/sync/syncfolder.h"

#include "core/settings/settings.h"
#include "core/storage/backup.h"
#include "core/storage/database.h"
#include "core/storage/numbertext.h"
#include "core/storage/timetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace mirevo::sync {

namespace {

const QString kFolder = QStringLiteral("sync_folder");
const QString kDeviceId = QStringLiteral("sync_device_id");
const QString kDeviceName = QStringLiteral("sync_device_name");
const QString kDeviceHost = QStringLiteral("sync_device_host");
// The version of each snapshot last merged, and last refused, by file name.
const QString kSeen = QStringLiteral("sync_seen:");
const QString kRefused = QStringLiteral("sync_refused:");
// The last sync that brought answers: when, from which devices, how many.
const QString kLast = QStringLiteral("sync_last");

const QString kPrefix = QStringLiteral("mirevo-sync-");
const QString kSuffix = QStringLiteral(".db");

QString text(Database &db, const QString &name)
{
    return settings::value(db, name).toString();
}

// A snapshot's version as the folder shows it: its size and its time to the millisecond.
QString versionOf(const QFileInfo &info)
{
    return QStringLiteral("%1:%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

// Another device's name as its snapshot stored it (read once the merge has checked the file).
QString deviceNameIn(const QString &path, const QString &fallback)
{
    try {
        auto other = Database::openUntrusted(path);
        const QString name = other->scalar(Statement("SELECT value FROM settings WHERE name=:name")
                                               .bind(QStringLiteral(":name"), kDeviceName))
                                 .toString()
                                 .simplified()
                                 .left(40);
        return name.isEmpty() ? fallback : name;
    } catch (const DbError &) {
        return fallback;
    }
}

} // namespace

QString folder(Database &db)
{
    return text(db, kFolder);
}

void setFolder(Database &db, const QString &folder)
{
    settings::setValue(db, kFolder, folder.isEmpty() ? QVariant() : QVariant(QDir::cleanPath(folder)));
}

Device ensureDevice(Database &db, const QString &hostName)
{
    Device device{text(db, kDeviceId), text(db, kDeviceName), text(db, kDeviceHost)};
    if (!device.id.isEmpty() && device.host == hostName)
        return device;
    // Never named, or this database was copied here from another computer: a device of its own.
    device.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    device.host = hostName;
    device.name = hostName.isEmpty() ? QStringLiteral("このPC") : hostName;
    db.transaction([&] {
        settings::setValue(db, kDeviceId, device.id);
        settings::setValue(db, kDeviceName, device.name);
        settings::setValue(db, kDeviceHost, device.host);
    });
    return device;
}

QString snapshotFileName(const Device &device)
{
    return kPrefix + device.id + kSuffix;
}

void writeSnapshot(const QString &databasePath, const QString &folder, const Device &self)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("同期フォルダが見つかりません: %1").arg(QDir::toNativeSeparators(folder)),
                      DbFault::Missing, folder);
    backup::copyInto(databasePath, folder, QDir(folder).filePath(snapshotFileName(self)));
}

qint64 Outcome::answers() const
{
    qint64 n = 0;
    for (const Merged &m : merged)
        n += m.counts.answers;
    return n;
}

QString Outcome::summary() const
{
    QStringList devices;
    for (const Merged &m : merged)
        if (m.counts.answers > 0 && !devices.contains(m.device))
            devices << m.device;
    if (devices.isEmpty())
        return QStringLiteral("新しい解答はありません");
    return QStringLiteral("%1 から 解答 %2 件").arg(devices.join(QStringLiteral("、")), numbertext::showNumber(double(answers())));
}

Outcome syncFrom(Database &target, const QString &folder, const Device &self, const QDateTime &now,
                 const merge::Progress &progress)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw DbError(QStringLiteral("同期フォルダが見つかりません: %1").arg(QDir::toNativeSeparators(folder)),
                      DbFault::Missing, folder);
    Outcome outcome;
    // Only whole snapshots: one being written has a ".part" name until it is complete.
    const QFileInfoList snapshots = dir.entryInfoList({kPrefix + u'*' + kSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo &snapshot : snapshots) {
        const QString file = snapshot.fileName();
        if (file == snapshotFileName(self))
            continue;
        const QString version = versionOf(snapshot);
        if (text(target, kSeen + file) == version || text(target, kRefused + file) == version) {
            ++outcome.unchanged;
            continue;
        }
        // Read through a local copy: the service may replace the file while a long merge runs. A file
        // that changed while it was copied is being written: left for the next time.
        QTemporaryDir local;
        const QString copy = local.filePath(file);
        if (!local.isValid() || !QFile::copy(snapshot.filePath(), copy))
            throw DbError(QStringLiteral("同期フォルダのファイルを読めません: %1").arg(QDir::toNativeSeparators(snapshot.filePath())),
                          DbFault::CannotOpen, snapshot.filePath());
        if (versionOf(QFileInfo(snapshot.filePath())) != version) {
            ++outcome.busy;
            continue;
        }
        try {
            const merge::Merged merged = merge::mergeFrom(target, copy, now, progress);
            settings::setValue(target, kSeen + file, version);
            outcome.merged << Merged{file, deviceNameIn(copy, file), merged.counts, merged.backup};
        } catch (const merge::Refused &refused) {
            QString said = refused.text();
            said.replace(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(snapshot.filePath()));
            settings::setValue(target, kRefused + file, version);
            outcome.refused << Refusal{file, said};
        }
    }
    if (outcome.answers() > 0)
        settings::setValue(target, kLast,
                           QStringLiteral("%1|%2").arg(timetext::storeDateTime(now), outcome.summary()));
    return outcome;
}

QString lastSyncLine(Database &db)
{
    const QString last = text(db, kLast);
    if (last.isEmpty())
        return {};
    const QString at = timetext::showDateTime(last.section(u'|', 0, 0)).left(16); // to the minute
    return QStringLiteral("最後の同期: %1 %2").arg(at, last.section(u'|', 1));
}

} // namespace mirevo::sync
