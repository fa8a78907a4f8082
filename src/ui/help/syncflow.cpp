/*
 * Merges other computers' data from a shared folder into the learner's file, one DatabaseJob at a
 * time, and writes this computer's snapshot there. start takes what the worker needs from the
 * session, launches the job and returns; the outcome is handled in the finished handler, which
 * updates the session, the status line and the message boxes. finish blocks until a job is
 * through, and both setFolder and the destructor rely on it.
 */
#include "ui/help/syncflow.h"

#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/databasejob.h"
#include "core/sync/syncfolder.h"
#include "ui/widgets/messages.h"

#include <QDir>
#include <QSysInfo>
#include <QWidget>

#include <functional>
#include <memory>

namespace mirevo {

SyncFlow::SyncFlow(StudySession &session, QWidget *parent) : QObject(parent), m_session(session), m_parent(parent) {}

SyncFlow::~SyncFlow()
{
    finish();
}

QString SyncFlow::hostName() const
{
    return QSysInfo::machineHostName();
}

namespace {

// A setting shown on the page: empty while no file is open or when it cannot be read (the sync itself
// then tells the fault).
QString shownSetting(const std::function<QString()> &read)
{
    // Only DbError becomes an empty text; other exceptions pass through. For folder() an empty
    // text reads as no folder, so start does nothing.
    try {
        return read();
    } catch (const DbError &) {
        return {};
    }
}

} // namespace

QString SyncFlow::folder() const
{
    return shownSetting([this] { return m_session.syncFolder(); });
}

QString SyncFlow::lastSync() const
{
    return shownSetting([this] { return m_session.lastSyncLine(); });
}

bool SyncFlow::setFolder(const QString &folder)
{
    if (!m_session.isOpen() || m_session.readOnly())
        return false;
    // The running job writes the same file, and start below would return at once while it is
    // running.
    finish();
    const bool stored = guarded(m_parent, [&] { m_session.setSyncFolder(folder); },
                                          QStringLiteral("同期フォルダは変わっていません。"));
    if (!stored)
        return false;
    // For an empty folder this line stays, since start then returns without a status of its own;
    // for a real one the cleared line is soon replaced by the progress text.
    emit statusChanged(folder.isEmpty() ? QStringLiteral("同期しません") : QString());
    start();
    return true;
}

bool SyncFlow::running() const
{
    // An ended job is kept until the next start replaces it, so a pointer alone does not mean a
    // sync is under way.
    return m_job && m_job->isRunning();
}

void SyncFlow::finish()
{
    if (m_job)
        m_job->wait();
}

void SyncFlow::start(bool byItself)
{
    const QString shared = folder();
    if (shared.isEmpty() || m_session.readOnly() || running())
        return;
    // running() was false above, so the earlier job is over; on the first start the pointer is
    // null and delete does nothing.
    delete m_job;
    // Shared by the worker, which fills it, and the finished handler, which reads it afterwards.
    auto outcome = std::make_shared<sync::Outcome>();
    const QString host = hostName();
    const QDateTime now = m_session.clock().now();
    m_job = new DatabaseJob(
        m_session.databasePath(),
        [outcome, shared, host, now](Database &db, const DatabaseJob::Progress &progress) {
            *outcome = sync::syncFrom(db, shared, sync::ensureDevice(db, host), now, progress);
        },
        this);
    emit statusChanged(QStringLiteral("同期しています…"));
    connect(m_job, &DatabaseJob::finished, this, [this, outcome, shared, byItself](const std::optional<DbError> &error) {
        // Only the shared folder itself being absent gets the quiet line. Another missing path, or
        // the same fault in a sync the learner asked for, goes to the message box.
        if (error && byItself && error->fault() == DbFault::Missing && error->path() == shared) {
            emit statusChanged(QStringLiteral("同期フォルダが見つかりません。フォルダ (USB メモリなど) をつないでから「今すぐ同期」を押してください。"));
        } else if (error) {
            emit statusChanged(QStringLiteral("同期できませんでした"));
            messages::critical(m_parent, QStringLiteral("同期フォルダ「%1」の学習データを取り込めませんでした。"
                                                        "フォルダの場所と、ほかのPCの Mirevo が閉じていることを確かめてください。")
                                             .arg(QDir::toNativeSeparators(shared))
                                   + u'\n' + messages::faultLine(*error) + u'\n' + error->text());
        } else {
            // The views are read again only when something came in.
            if (outcome->answers() > 0 || !outcome->merged.isEmpty())
                m_session.reloadAfterMerge();
            QString status = QStringLiteral("同期しました: %1").arg(outcome->summary());
            if (!outcome->refused.isEmpty())
                status += QStringLiteral("（取り込めないファイル %1 件）").arg(outcome->refused.size());
            // Each refusal text is then split at its first line break: "A\nB\nC" is shown as A,
            // the notice about this file, then B and C.
            emit statusChanged(status);
            // Each refused version is told this once.
            for (const sync::Refusal &refusal : std::as_const(outcome->refused))
                messages::warning(m_parent, refusal.text.section(u'\n', 0, 0)
                                                + QStringLiteral("\n同期フォルダのこのファイルは、書き換えられるまで取り込みません。\n")
                                                + refusal.text.section(u'\n', 1));
        }
        // Sent after success and failure alike, because HelpPage sets its buttons again on this
        // signal.
        emit finished();
    });
    m_job->start();
}

void SyncFlow::snapshotAtClose()
{
    const QString shared = folder();
    if (shared.isEmpty() || m_session.readOnly() || !m_session.isOpen())
        return;
    // Runs on the calling thread without a job, so it is through when the method returns; a
    // failure is told with the note that the data is still on this computer.
    guarded(
        m_parent,
        [&] {
            const sync::Device self = m_session.syncDevice(hostName());
            sync::writeSnapshot(m_session.databasePath(), shared, self);
        },
        QStringLiteral("同期フォルダ「%1」にこのPCの学習データを書けませんでした。学習データはこのPCに保存されています。\n")
            .arg(QDir::toNativeSeparators(shared)));
}

} // namespace mirevo
