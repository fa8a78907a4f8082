#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class HistoryPage;
}

namespace mirevo {

class TableDataset;
class DatasetModel;

// "全解答履歴": every answer ever given, in stored order, and the answer count.
class HistoryPage : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryPage(TableDataset &answers, QWidget *parent = nullptr);
    ~HistoryPage() override;

    void showAnswerCount(int count);
    Ui::HistoryPage *form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::HistoryPage> ui;
    DatasetModel *m_model;
};

} // namespace mirevo
