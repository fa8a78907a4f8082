#include "core/storage/backup.h"

#include "core/storage/diskspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace mirevo::backup {

namespace {

QString baseName(const QString &databasePath)
{
    return QFileInfo(databasePath).completeBaseName();
}

QString dayPattern(const QString &databasePath)
{
    return baseName(databasePath) + QStringLiteral("-\?\?\?\?-\?\?-\?\?.db");
}

// The written bytes on the disk before the copy gets its final name, so that a power loss right after
// the rename never leaves a copy of the right name with pages missing.
bool flushToDisk(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(file.handle()) == 0;
}

// Gives the complete part its name in one step, replacing a file of that name (the sync folder's
// snapshot of the last close): a reader meets the old file or the new one, never neither or half.
bool replaceWith(const QString &part, const QString &target)
{
    return ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

} // namespace

QString folderFor(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
}

QStringList existing(const QString &databasePath)
{
    const QDir dir(folderFor(databasePath));
    const QStringList names = dir.entryList({dayPattern(databasePath)}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths; // ISO days sort by name
}

int removeParts(const QString &databasePath)
{
    const QDir dir(folderFor(databasePath));
    // "qbpm-2024-05-01.db.part", and "….db.part-journal" or any other file the engine keeps beside it.
    const QStringList names =
        dir.entryList({dayPattern(databasePath) + QStringLiteral(".part*")}, QDir::Files | QDir::Hidden);
    int removed = 0;
    for (const QString &name : names)
        removed += QFile::remove(dir.filePath(name)) ? 1 : 0;
    return removed;
}

void copyInto(const QString &databasePath, const QString &folder, const QString &target)
{
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("バックアップのフォルダを作れません: %1").arg(folder), DbFault::CannotOpen, folder);
    // A copy that fills the disk would leave the running program no room for the next answer.
    const qint64 free = diskspace::available(folder);
    if (free >= 0 && free < diskspace::neededForCopy(databasePath))
        throw DbError(QStringLiteral("バックアップを作る空き容量がありません (空き %1 KiB、必要 %2 KiB): %3")
                          .arg(free / 1024)
                          .arg(diskspace::neededForCopy(databasePath) / 1024)
                          .arg(folder),
                      DbFault::DiskFull, target);

    const QString part = target + QStringLiteral(".part");
    const auto removePart = [&] {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QFileInfo(part).fileName() + u'*'}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    };
    try {
        // A connection of its own, which only reads: the engine's consistent copy of the file as it
        // stands when the copy starts, while the program's connection goes on writing.
        const std::unique_ptr<Database> source = Database::openReader(databasePath);
        source->exec(Statement("VACUUM INTO :file").bind(QStringLiteral(":file"), part));
    } catch (const DbError &error) {
        removePart();
        throw DbError(error.text(), error.fault(), target);
    }
    if (!flushToDisk(part) || !replaceWith(part, target)) {
        removePart();
        const DbFault fault = diskspace::looksFull(folder) ? DbFault::DiskFull : DbFault::CannotOpen;
        throw DbError(QStringLiteral("バックアップの名前を付けられません: %1").arg(target), fault, target);
    }
}


QString makeDaily(const QString &databasePath, const QDate &today)
{
    const QString folder = folderFor(databasePath);
    removeParts(databasePath);
    const QString target = QDir(folder).filePath(baseName(databasePath) + u'-'
                                                 + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db"));
    if (QFileInfo::exists(target))
        return QString();
    copyInto(databasePath, folder, target);

    QStringList older = existing(databasePath);
    older.removeAll(target);
    while (older.size() >= kKept)
        QFile::remove(older.takeFirst());
    return target;
}

QString makeBeforeMerge(Database &db, const QDateTime &now)
{
    const QString folder = folderFor(db.path());
    const QString prefix = baseName(db.path()) + QStringLiteral("-merge-");
    QString target = QDir(folder).filePath(prefix + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".db"));
    // Two merges within one second (a test, a script) keep both copies.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(prefix + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))
                                       + QStringLiteral("-%1.db").arg(n));
    copyInto(db.path(), folder, target);
    // The last few, oldest first by name (the moment sorts).
    const QDir dir(folder);
    QStringList names = dir.entryList({prefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    while (names.size() > kKeptMerges)
        QFile::remove(dir.filePath(names.takeFirst()));
    return target;
}

DailyJob::DailyJob(const QString &databasePath, const QDate &today, QObject *parent)
    : QObject(parent), m_databasePath(databasePath), m_today(today)
{
}

DailyJob::~DailyJob()
{
    wait();
}

void DailyJob::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this, path = m_databasePath, today = m_today] {
        QString made;
        std::optional<DbError> error;
        try {
            made = makeDaily(path, today);
        } catch (const DbError &e) {
            error = e;
        }
        // Told in the job's own thread, where whoever started it listens.
        QMetaObject::invokeMethod(this, [this, made, error] { emit finished(made, error); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("daily backup"));
    m_thread->start(QThread::LowPriority);
}

bool DailyJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void DailyJob::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace mirevo::backup
