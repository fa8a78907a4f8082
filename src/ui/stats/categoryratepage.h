#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class CategoryRatePage;
}
class QChart;
class QLabel;
class QScatterSeries;
class QValueAxis;

namespace mirevo {

class DatasetModel;
class QueryDataset;
class StudySession;

// "中分類別正解率": the correct rate of each middle category over the whole history, in a grid and as
// points against the pass line.
class CategoryRatePage : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryRatePage(StudySession &session, QWidget *parent = nullptr);
    ~CategoryRatePage() override;

    Ui::CategoryRatePage *form() const { return ui.get(); }

private:
    void buildChart();
    void showPoints();
    void padAxes();

    std::unique_ptr<Ui::CategoryRatePage> ui;
    QueryDataset &m_rates;
    DatasetModel *m_model;
    QChart *m_chart = nullptr;
    QScatterSeries *m_points = nullptr;
    QValueAxis *m_rateAxis = nullptr;
    QValueAxis *m_categoryAxis = nullptr;
    QLabel *m_passCaption = nullptr;
};

} // namespace mirevo
