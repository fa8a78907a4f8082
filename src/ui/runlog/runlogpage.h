#pragma once

#include "core/stats/studycalendar.h"

#include <QWidget>

#include <memory>

namespace Ui {
class RunLogPage;
}
class QBarSeries;
class QBarSet;
class QChart;
class QTimer;

namespace mirevo {

class BarValueLabels;
class Dataset;
class DatasetModel;
class TableDataset;
class QueryDataset;
class StudySession;

// How often and how long the application was used: the run count, the list of runs, the study minutes per
// day, and the study calendar with the streak. Nothing here changes data; the runs are read once at
// start-up, the calendar moves with each answer and with the date.
class RunLogPage : public QWidget
{
    Q_OBJECT

public:
    explicit RunLogPage(StudySession &session, QWidget *parent = nullptr);
    ~RunLogPage() override;

    void showRunCount(int count);
    // The minutes written above the bars.
    BarValueLabels *valueLabels() const { return m_valueLabels; }

    // When the clock's date is no longer the calendar's today, the calendar moves on to it. A timer calls
    // this just after each midnight while the program is open.
    void checkDate();
    const stats::StudyCalendar &calendar() const;

signals:
    // A day of the calendar was clicked and its questions are now the selection: the study page is wanted.
    void studyWanted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildChart();
    // The calendar of the 53 weeks ending with the clock's week, and the streak. Throws DbError.
    void showCalendar();
    // The questions answered on a day become the selection.
    void selectDay(const QDate &day);
    // Sets the timer to fire just after the clock's next midnight.
    void armDayTimer();

    std::unique_ptr<Ui::RunLogPage> ui;
    StudySession &m_session;
    QueryDataset &m_minutes;
    DatasetModel *m_runsModel;
    QChart *m_chart;
    BarValueLabels *m_valueLabels;
    // The chart is drawn when the page is first shown after its figures changed: a long run log makes
    // hundreds of bars and labels that start-up need not wait for.
    bool m_chartStale = true;

    QTimer *m_dayTimer;
};

} // namespace mirevo
