#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class ExamDayRatePage;
}
class QBarCategoryAxis;
class QChart;
class QLabel;
class QLineSeries;

namespace mirevo {

class DatasetModel;
class QueryDataset;
class StudySession;

// "試験別・解答日別正解率": the correct rate of each exam paper and of each answer day over the whole
// history, and the daily rate's course against the pass line.
class ExamDayRatePage : public QWidget
{
    Q_OBJECT

public:
    explicit ExamDayRatePage(StudySession &session, QWidget *parent = nullptr);
    ~ExamDayRatePage() override;

    Ui::ExamDayRatePage *form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildChart();
    void showDays();
    void showDay(int row);
    void showPassLine(qsizetype days, double pass);
    void placeCaptions();
    // The days are drawn when they changed while the page is shown, or when it is shown next: a long
    // history has a thousand days, which start-up need not lay out before the learner looks at them.
    void daysChanged();

    std::unique_ptr<Ui::ExamDayRatePage> ui;
    QueryDataset &m_days;
    QChart *m_chart = nullptr;
    QBarCategoryAxis *m_dayAxis = nullptr;
    QLineSeries *m_rateLine = nullptr;
    QLineSeries *m_passLine = nullptr;
    QLabel *m_passCaption = nullptr;
    QLabel *m_leftUnit = nullptr;
    QLabel *m_rightUnit = nullptr;
    QStringList m_shownDays; // the stored dates on the day axis, ascending
    bool m_daysStale = true;
};

} // namespace mirevo
