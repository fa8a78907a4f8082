/*
 * Chooses the words for a session that cannot store: one function returns a text, the other shows
 * a warning and tells the caller whether to go on. Both check that the session is open before
 * asking if it is read-only.
 */
#include "ui/widgets/readonlyguard.h"

#include "core/session/studysession.h"
#include "ui/widgets/messages.h"

namespace mirevo {

namespace {

bool diskFull(const StudySession &session)
{
    // The pointer is tested before the cause is read; without a database the answer is false and
    // the general read-only wording is used.
    return session.database() && session.database()->readOnlyCause() == Database::ReadOnlyCause::DiskFull;
}

} // namespace

QString readOnlyStartWarning(const StudySession &session)
{
    if (!session.isOpen() || !session.readOnly())
        return QString();
    if (diskFull(session))
        return QStringLiteral("ディスクの空き容量が不足しています。データベースファイル「%1」を読み取り専用で開きました。この起動中は解答もチェックも保存できません。空き容量を増やしてから、Mirevo を起動し直してください。")
            .arg(session.databasePath());
    return QStringLiteral("データベースファイル「%1」(またはそのフォルダ) は読み取り専用です。この起動中は解答もチェックも保存できません。書き込めるようにしてから、Mirevo を起動し直してください。")
        .arg(session.databasePath());
}

bool canStore(QWidget *parent, const StudySession &session, const QString &notDone)
{
    if (!session.isOpen())
        return false;
    if (!session.readOnly())
        return true;
    // Said at each attempt, plainly, in one line.
    if (diskFull(session))
        messages::warning(parent, notDone + QStringLiteral("ディスクの空き容量が不足しているため、この起動中は何も保存できません。"));
    else
        messages::warning(parent, notDone + QStringLiteral("データベースが読み取り専用のため、この起動中は何も保存できません。"));
    return false;
}

} // namespace mirevo
