#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class HistoryPage;
}

namespace mirevo {

class TableDataset;
class DatasetModel;
class CsvSaveDialog;
class StudySession;
struct SessionChange;

// "全解答履歴": every answer ever given, in stored order, slow answers painted, the answer count, the
// question of the current row for a jump, and the export of the whole history.
class HistoryPage : public QWidget
{
    Q_OBJECT

public:
    HistoryPage(StudySession &session, CsvSaveDialog &saveDialog, QWidget *parent = nullptr);
    ~HistoryPage() override;

    void showAnswerCount(int count);
    Ui::HistoryPage *form() const { return ui.get(); }
    DatasetModel *model() const { return m_model; }

    // The current row's question to the study page.
    void Button31Click();
    // The whole history to a CSV file.
    void Button30Click();

private:
    void sessionChanged(const SessionChange &change);
    void showCurrentId();
    bool isSlowRow(int row) const;

    std::unique_ptr<Ui::HistoryPage> ui;
    StudySession &m_session;
    TableDataset &m_answers;
    CsvSaveDialog &m_saveDialog;
    DatasetModel *m_model;
    int m_timeColumn = -1;
};

} // namespace mirevo
