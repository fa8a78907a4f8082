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

QString makeDaily(Database &db, const QDate &today)
{
    const QString folder = folderFor(db.path());
    const QString target =
        QDir(folder).filePath(baseName(db.path()) + u'-' + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db"));
    if (QFileInfo::exists(target))
        return QString();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("バックアップのフォルダを作れません: %1").arg(folder), DbFault::CannotOpen, folder);

    // The engine's own consistent copy of an open database, through the connection we already have: a
    // second SQLite library linked against the driver's handle would have to be the very same build.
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

    QStringList copies = existing(db.path());
    while (copies.size() > kKept)
        QFile::remove(copies.takeFirst());
    return target;
}

} // namespace mirevo::backup
