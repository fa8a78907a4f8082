/*
 * Runs the reading, the optional fit and the measuring on one worker thread and hands everything
 * back through queued calls, so the signals are emitted in the job's own thread. The worker uses
 * this object's members, which is why the destructor stops and joins it first. m_thread is touched
 * only outside the worker and stays set until wait() clears it, while m_cancel is the flag both
 * sides share.
 */
#include "core/forecast/fitjob.h"

#include "core/forecast/history.h"
#include "core/review/memoryweights.h"

#include <QThread>

namespace mirevo::forecast {

FitJob::FitJob(const QString &databasePath, QObject *parent) : QObject(parent), m_databasePath(databasePath)
{
}

FitJob::~FitJob()
{
    // Without the request first, the wait would last for the whole fit.
    cancel();
    wait();
}

void FitJob::start(bool fit)
{
    if (m_thread)
        return;
    m_cancel = false;
    m_thread = QThread::create([this, fit, path = m_databasePath] {
        JobResult result;
        std::optional<DbError> error;
        // Progress is told at most once per step of a hundredth, queued to the job's own thread.
        auto tell = [this](int done, int total, bool fitting) {
            QMetaObject::invokeMethod(this, [this, done, total, fitting] { emit progress(done, total, fitting); },
                                      Qt::QueuedConnection);
        };
        try {
            std::vector<HistoryAnswer> history;
            memory::Weights weights;
            {
                // Opened inside the worker because a Qt SQL connection belongs to the thread that
                // created it. The block releases it before the long fit begins.
                const std::unique_ptr<Database> db = Database::openForReading(path);
                weights = review::memoryWeights(*db);
                history = readHistory(*db, [&](int done, int total) { tell(done, total, false); });
            }
            if (fit) {
                // Starts at -1 so that 0 is told too. With 400 steps, steps 1 to 3 tell 0 once and
                // step 4 tells 1.
                int told = -1;
                result.fit = fitWeights(history, [&](int done, int total) {
                    const int percent = total ? 100 * done / total : 100;
                    if (percent != told) {
                        told = percent;
                        tell(percent, 100, true);
                    }
                }, &m_cancel);
            }
            // Measures the weights in use, not the ones just fitted, and does so after a cancelled
            // fit as well.
            result.measured = Measured{walkModel(history, weights), walkCategoryRate(history), int(history.size())};
        } catch (const DbError &e) {
            error = e;
        }
        QMetaObject::invokeMethod(
            this,
            [this, result, error] {
                // This call can arrive before the thread has quite ended. Joining it and clearing
                // m_thread before the signal lets a slot call start() again.
                wait();
                emit finished(result, error);
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("memory fit"));
    m_thread->start(QThread::LowPriority);
}

bool FitJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void FitJob::cancel()
{
    m_cancel = true;
}

void FitJob::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace mirevo::forecast
