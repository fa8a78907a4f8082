#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace mirevo {

class DatabaseJob;
class StudySession;

// The sync folder ("同期フォルダ") as the learner meets it: chosen once on the help page, merged after the
// window is on screen at each start and from "今すぐ同期" (on a thread of its own, the window stays free
// to study), a snapshot of this file left there at each close. Each refused snapshot is told once per
// version of the file; a fault of the learner's file or of the folder is told in a message box and
// ends that sync. Without a folder nothing happens.
class SyncFlow : public QObject
{
    Q_OBJECT

public:
    SyncFlow(StudySession &session, QWidget *parent);
    ~SyncFlow() override;

    // The folder in use, empty when none (nor before the session opened its file).
    QString folder() const;
    // Stores a new folder (empty: no more syncing) and syncs with it. Returns false when it could not
    // be stored (told in a message box).
    bool setFolder(const QString &folder);
    // Merges every other device's changed snapshot, unless a sync runs already. The start's own sync
    // (byItself) tells a folder that is not there (a stick not plugged in) in the status line only;
    // asked for, it is told in a message box as every other fault is.
    void start(bool byItself = false);
    bool running() const;
    // Waits for a sync under way (before the session shuts down).
    void finish();
    // After the session shut down: this file's snapshot into the folder.
    void snapshotAtClose();

    // "最後の同期: …", or empty.
    QString lastSync() const;

signals:
    // A line for the help page: what the sync is doing or what it came to.
    void statusChanged(const QString &status);
    // After a sync ended (whatever it brought).
    void finished();

private:
    QString hostName() const;

    StudySession &m_session;
    QWidget *m_parent;
    DatabaseJob *m_job = nullptr;
};

} // namespace mirevo
