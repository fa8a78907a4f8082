#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PointsPage;
}

namespace mirevo {

class QueryDataset;
class DatasetModel;
class CsvSaveDialog;
class StudySession;
struct SessionChange;

// "ポイント": the key points of the questions, from all questions or one middle category, limited like
// the menu's selections; the current row's question with its key point and figure, the jump to it, and
// the export of the list. The list is its own query: choosing here never changes the questions studied.
class PointsPage : public QWidget
{
    Q_OBJECT

public:
    PointsPage(StudySession &session, CsvSaveDialog &saveDialog, QWidget *parent = nullptr);
    ~PointsPage() override;

    void showPointCount(int count);
    Ui::PointsPage *form() const { return ui.get(); }

    void btnPointAllClick();          // 全てからポイント選択
    void btnPointcategoryClick();     // 中分類からポイント選択
    void btnPointSelectDispClick();   // the current row's question to the study page
    void btnPointCSVClick();          // the list to a CSV file

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCurrent();
    // "表示中：…": which choice the list holds.
    void showWhatIsListed(const QString &what);
    void showFigure();

    std::unique_ptr<Ui::PointsPage> ui;
    StudySession &m_session;
    QueryDataset &m_points;
    CsvSaveDialog &m_saveDialog;
    DatasetModel *m_model;
    qint64 m_figureId = -1; // the question whose figure is shown
};

} // namespace mirevo
