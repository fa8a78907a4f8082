#pragma once

#include "core/forecast/fitjob.h"

#include <QWidget>

#include <memory>
#include <optional>

class QChart;

namespace Ui {
class AccuracyPanel;
}

namespace mirevo {

class StudySession;
struct SessionChange;

// "予測の確かさ" on the 合格予測 page: how well the one model and the per-category rate predicted this
// learner's answers, each scored before it was given (log loss, the gap over ten bins, a calibration
// chart with the counts); the fit of the memory weights to the learner's answers ("自分の解答で調整", and
// by itself once the history has grown by half since the last fit); the mock papers' error.
class AccuracyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AccuracyPanel(StudySession &session, QWidget *parent = nullptr);
    ~AccuracyPanel() override;

    // The figures last measured; nullopt until a measure is through.
    const std::optional<forecast::Measured> &measured() const { return m_measured; }
    bool busy() const;
    // Blocks until a measure or fit under way is through and shown (tests, shut-down).
    void waitForJob();

    void btnFitWeightsClick();

signals:
    // A measure or fit is through and shown.
    void jobDone();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sessionChanged(const SessionChange &change);
    void start(bool fit);
    void jobFinished(const forecast::JobResult &result, const std::optional<DbError> &error);
    void showMeasured();
    void showLastFit();
    void showMockError();
    void buildChart();

    std::unique_ptr<Ui::AccuracyPanel> ui;
    StudySession &m_session;
    std::unique_ptr<forecast::FitJob> m_job;
    bool m_running = false;   // a job was started and its result is not shown yet
    bool m_fitAsked = false;  // the learner pressed the button (a failure is told in a box)
    bool m_stale = false;     // answers came in since the last measure
    bool m_pendingFit = false;
    std::optional<forecast::Measured> m_measured;
    QChart *m_chart = nullptr;
};

} // namespace mirevo
