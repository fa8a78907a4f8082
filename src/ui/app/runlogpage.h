#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class RunLogPage;
}
class QBarSeries;
class QBarSet;
class QChart;

namespace mirevo {

class BarValueLabels;
class Dataset;
class DatasetModel;
class TableDataset;
class QueryDataset;
class StudySession;

// How often and how long the application was used: the run count, the list of runs and the study
// minutes per day. Nothing here changes data; it is filled once at start-up.
class RunLogPage : public QWidget
{
    Q_OBJECT

public:
    explicit RunLogPage(StudySession &session, QWidget *parent = nullptr);
    ~RunLogPage() override;

    void showRunCount(int count);
    // The minutes written above the bars.
    BarValueLabels *valueLabels() const { return m_valueLabels; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildChart();

    std::unique_ptr<Ui::RunLogPage> ui;
    QueryDataset &m_minutes;
    DatasetModel *m_runsModel;
    QChart *m_chart;
    BarValueLabels *m_valueLabels;
    // The chart is drawn when the page is first shown after its figures changed: a long run log makes
    // hundreds of bars and labels that start-up need not wait for.
    bool m_chartStale = true;
};

} // namespace mirevo
