#pragma once

#include "core/review/examday.h"
#include "core/stats/forecast.h"
#include "core/storage/database.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class QBarSet;
class QBarCategoryAxis;
class QChart;

namespace Ui {
class ForecastPage;
}

namespace mirevo {

class StudySession;
struct SessionChange;

// "合格予測": would the learner pass if the exam were today, and which middle categories pay most to study.
// Figures come from the last-answer marks, read at start-up and then patched by every stored answer.
class ForecastPage : public QWidget
{
    Q_OBJECT

public:
    explicit ForecastPage(StudySession &session, QWidget *parent = nullptr);
    ~ForecastPage() override;

    void showExamDay(const QDate &examDay, int daysLeft);

    const stats::Forecast &forecast() const { return m_forecast; }
    // The same on the exam day if nothing more is reviewed until then.
    const review::ExamDayForecast &examDayForecast() const { return m_examDayForecast; }
    // The category the select button studies: the best gain among those with questions left to learn
    // (never answered or wrong at the last answer); 0 when there is none.
    int targetCategory() const { return m_target; }

    void btnForecastSelectClick();

signals:
    // The set to study is on the study page: show it.
    void studyWanted();

private:
    void sessionChanged(const SessionChange &change);
    void showForecast();
    void showExamDayForecast();
    void buildChart();

    std::unique_ptr<Ui::ForecastPage> ui;
    StudySession &m_session;
    stats::Forecast m_forecast;
    review::ExamDayForecast m_examDayForecast;
    QDate m_examDay;
    QDate m_today;
    int m_target = 0;
    QChart *m_chart = nullptr;
    QBarSet *m_chances = nullptr;
    QBarCategoryAxis *m_categoryAxis = nullptr;
};

} // namespace mirevo
