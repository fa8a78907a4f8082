#pragma once

#include "core/review/reviewstate.h"
#include "core/storage/database.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QWidget>

#include <memory>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QValueAxis;

namespace Ui {
class ReviewPage;
}

namespace mirevo {

class StudySession;
struct SessionChange;

namespace study {
struct RecordedAnswer;
}

// The questions due today as the due list shows them: ID, 試験, 問題, 中分類, 想起率%, 安定度(日), 次回復習日.
class DueListModel : public QAbstractTableModel
{
public:
    enum Column { Id, Exam, Number, Category, Recall, Stability, Due, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<review::DueRow> rows);
    const QList<review::DueRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<review::DueRow> m_rows;
};

// "復習": how many questions are due for review today and which, a button that studies them, how many
// fall due on each of the next 30 days, and the learner's target retention. Read when the session opens
// (and on a new day, after an answer is taken back or a history merged); each stored answer then moves
// only its own question.
class ReviewPage : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewPage(StudySession &session, QWidget *parent = nullptr);
    ~ReviewPage() override;

    // Shows the target retention and the day's plan as the session holds them.
    void load();
    // Shows the day's plan as the session holds it.
    void refresh();

    void btnReviewDueClick();
    void spnRetentionChange(double retention);

    int dueCount() const { return m_model->rowCount(); }
    // The chart's figures, index 0: tomorrow.
    const QList<int> &aheadCounts() const;
    const DueListModel &dueList() const { return *m_model; }

signals:
    // Today's reviews are on the study page: show it.
    void studyWanted();

private:
    void sessionChanged(const SessionChange &change);
    void buildChart();
    void showAhead(const QList<int> &counts);

    std::unique_ptr<Ui::ReviewPage> ui;
    StudySession &m_session;
    DueListModel *m_model;
    QChart *m_chart = nullptr;
    QBarSet *m_ahead = nullptr;
    QBarCategoryAxis *m_dayAxis = nullptr;
    QValueAxis *m_countAxis = nullptr;
};

} // namespace mirevo
