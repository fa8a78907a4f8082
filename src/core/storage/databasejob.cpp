/*
 * Runs the work on a thread of its own with its own connection to the file. Progress and the end
 * come back as queued calls on the job object, so both signals are emitted in the thread that
 * object lives in.
 */
#include "core/storage/databasejob.h"

#include <QThread>

namespace mirevo {

DatabaseJob::DatabaseJob(const QString &databasePath, Work work, QObject *parent)
    : QObject(parent), m_databasePath(databasePath), m_work(std::move(work))
{
}

DatabaseJob::~DatabaseJob()
{
    // The thread's function uses this and m_work, so it has to end before the members go.
    wait();
}

void DatabaseJob::start()
{
    // m_thread stays set after the work has ended: a second run needs wait() first.
    if (m_thread)
        return;
    m_thread = QThread::create([this] {
        std::optional<DbError> error;
        try {
            // The connection belongs to this thread and is closed here.
            auto db = Database::openExisting(m_databasePath);
            m_work(*db, [this](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
            });
        } catch (const DbError &e) {
            error = e;
        } catch (const std::exception &e) {
            error = DbError(QString::fromLocal8Bit(e.what()), DbFault::Other, m_databasePath);
        }
        // The connection is closed by now, since db went out of scope with the try block.
        QMetaObject::invokeMethod(this, [this, error] { emit finished(error); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("database job"));
    m_thread->start();
}

bool DatabaseJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void DatabaseJob::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace mirevo
