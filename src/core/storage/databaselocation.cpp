/*
 * Picks the database path for a start and finds the sample bank, by looking at the disk and
 * creating nothing. A path is returned even when no file is there yet.
 */
#include "core/storage/databaselocation.h"

#include "core/storage/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirevo {

namespace {
const QString kSampleBankPath = QStringLiteral("mirevo/sample-bank");
}

DatabaseLocation locateDatabase(const QString &executableFolder, const QString &userDataFolder)
{
    const QString beside = QDir(executableFolder).filePath(schema::kDatabaseFileName);
    if (QFileInfo::exists(beside))
        return {beside, true, true};
    // Without a home there is no data folder; the executable's folder is then the only place left.
    if (userDataFolder.isEmpty())
        return {beside, true, false};
    const QString inData = QDir(userDataFolder).filePath(schema::kDatabaseFileName);
    return {inData, false, QFileInfo::exists(inData)};
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString findSampleBank(const QString &executableFolder)
{
    const QDir bin(executableFolder);
    // Tried in order, and the first that is a folder wins: with the executable in /usr/bin the
    // first candidate is /usr/share/mirevo/sample-bank.
    QStringList candidates{bin.filePath(QStringLiteral("../share/") + kSampleBankPath)};
    const QString system = QStandardPaths::locate(QStandardPaths::GenericDataLocation, kSampleBankPath,
                                                  QStandardPaths::LocateDirectory);
    if (!system.isEmpty())
        candidates << system;
    candidates << bin.filePath(QStringLiteral("../data/sample-bank"));
    for (const QString &folder : std::as_const(candidates)) {
        // Cleaning removes the ".." steps, so /usr/bin/../share becomes /usr/share in the result.
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    return {};
}

} // namespace mirevo
