#pragma once

#include "core/forecast/fit.h"
#include "core/storage/database.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>

class QThread;

namespace mirevo::forecast {

// How well the one model (with the weights in use) and the per-category rate predicted the whole history.
struct Measured
{
    WalkScores model;
    WalkScores rate;
    int answers = 0;
};

// What a job found: the measure always, a fit when one was asked for.
struct JobResult
{
    std::optional<Measured> measured;
    std::optional<FitReport> fit;
};

// The history measured, and the memory weights fitted when asked, on a thread of its own, reading the
// history through a connection of its own that only reads (the window goes on storing answers
// meanwhile). It stores nothing: a fit goes back to the session, which adopts it in one transaction on
// its writer.
class FitJob : public QObject
{
    Q_OBJECT

public:
    explicit FitJob(const QString &databasePath, QObject *parent = nullptr);
    // Waits for a fit under way, after asking it to stop.
    ~FitJob() override;

    // fit: fit the weights as well as measure.
    void start(bool fit);
    bool isRunning() const;
    // Asks a fit under way to stop; finished() still comes, with a cancelled report.
    void cancel();
    // Blocks until the fit is through (at once when it never started).
    void wait();

signals:
    // In the job's own thread. done of total: first the reading of the history, then the fit's steps.
    void progress(int done, int total, bool fitting);
    void finished(const mirevo::forecast::JobResult &result, const std::optional<mirevo::DbError> &error);

private:
    QString m_databasePath;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
};

} // namespace mirevo::forecast

Q_DECLARE_METATYPE(mirevo::forecast::JobResult)
