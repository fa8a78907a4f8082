// The study session's part in the sync folder: the folder and this file's device are kept in its settings.
#include "core/session/studysession.h"

#include "core/sync/syncfolder.h"

namespace mirevo {

QString StudySession::syncFolder() const
{
    return sync::folder(openDatabase());
}

QString StudySession::lastSyncLine() const
{
    return sync::lastSyncLine(openDatabase());
}

void StudySession::setSyncFolder(const QString &folder)
{
    sync::setFolder(openDatabase(), folder);
    emit changed({SessionChange::Kind::SettingChanged});
}

sync::Device StudySession::syncDevice(const QString &hostName)
{
    return sync::ensureDevice(openDatabase(), hostName);
}

} // namespace mirevo
