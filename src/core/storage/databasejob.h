#pragma once

#include "core/storage/database.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QThread;

namespace mirevo {

// Long work on the learner's database that the window must not wait for (another computer's file
// checked and merged, the sync folder's snapshots): run on a thread of its own with a connection of its
// own to the file, opened there (the write-ahead log lets the window's connection read beside it; a
// write waits for the other's transaction). Progress and the end are told in the thread that started
// the job. Destroying the job waits for work under way.
class DatabaseJob : public QObject
{
    Q_OBJECT

public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Runs on the job's thread with its own connection. Anything but a DbError it must catch itself
    // (and keep its results in what it captured: they may be read once finished() arrives).
    using Work = std::function<void(Database &db, const Progress &progress)>;

    DatabaseJob(const QString &databasePath, Work work, QObject *parent = nullptr);
    ~DatabaseJob() override;

    void start();
    bool isRunning() const;
    // Blocks until the work is through (at once when it never started).
    void wait();

signals:
    // done of total; total 0: busy, amount unknown.
    void progressed(qint64 done, qint64 total);
    // Once the work is through; error holds the fault that ended it (opening the file included).
    void finished(const std::optional<mirevo::DbError> &error);

private:
    QString m_databasePath;
    Work m_work;
    QThread *m_thread = nullptr;
};

} // namespace mirevo
