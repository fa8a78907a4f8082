#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class QuestionListPage;
}

namespace mirevo {

class DatasetModel;
class QueryDataset;
class StudySession;

// "選択問題一覧": the whole selection in a grid that shares the study page's current question. It shows
// the marks, check marks and answer dates read at the selection, as its label says.
class QuestionListPage : public QWidget
{
    Q_OBJECT

public:
    explicit QuestionListPage(StudySession &session, QWidget *parent = nullptr);
    ~QuestionListPage() override;

    Ui::QuestionListPage *form() const { return ui.get(); }
    DatasetModel *model() const { return m_model; }

    // The mouse moved over the grid: the question about to be picked can be answered afresh.
    void dbgQuestSelectMouseMove();

signals:
    void answerPanelClearingWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::QuestionListPage> ui;
    DatasetModel *m_model;
};

} // namespace mirevo
