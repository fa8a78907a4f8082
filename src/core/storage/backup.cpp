#include "core/storage/backup.h"

#include "core/storage/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mirevo::backup {

namespace {

QString baseName(const QString &databasePath)
{
    return QFileInfo(databasePath).completeBaseName();
}

} // namespace

QString folderFor(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
}

QStringList existing(const QString &databasePath)
{
    const QDir dir(folderFor(databasePath));
    QStringList names = dir.entryList({baseName(databasePath) + QStringLiteral("-\?\?\?\?-\?\?-\?\?.db")},
                                      QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths; // ISO days sort by name
}

namespace {

// The engine's own consistent copy of an open database into target, written under a temporary name and
// renamed when complete.
void copyInto(Database &db, const QString &folder, const QString &target)
{
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("バックアップのフォルダを作れません: %1").arg(folder), DbFault::CannotOpen, folder);

    // Through the connection we already have: a second SQLite library linked against the driver's handle
    // would have to be the very same build.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part); // left by a copy that was cut off
    try {
        db.exec(Statement("VACUUM INTO :file").bind(QStringLiteral(":file"), part));
    } catch (const DbError &error) {
        QFile::remove(part);
        throw DbError(error.text(), error.fault(), target);
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw DbError(QStringLiteral("バックアップの名前を付けられません: %1").arg(target), DbFault::CannotOpen, target);
    }
}

// Removes the oldest of the files matching pattern in the folder beyond keep (names sort by moment).
void keepLast(const QString &folder, const QString &pattern, int keep)
{
    const QDir dir(folder);
    QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
    while (names.size() > keep)
        QFile::remove(dir.filePath(names.takeFirst()));
}

} // namespace

QString makeDaily(Database &db, const QDate &today)
{
    const QString folder = folderFor(db.path());
    const QString target =
        QDir(folder).filePath(baseName(db.path()) + u'-' + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db"));
    if (QFileInfo::exists(target))
        return QString();
    copyInto(db, folder, target);

    QStringList copies = existing(db.path());
    while (copies.size() > kKept)
        QFile::remove(copies.takeFirst());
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
    copyInto(db, folder, target);
    keepLast(folder, prefix + QStringLiteral("*.db"), kKeptMerges);
    return target;
}

} // namespace mirevo::backup
