#pragma once

#include <QTableView>

namespace mirevo {

class Dataset;
class DatasetModel;

// A read-only grid over a dataset that shares the dataset's cursor: clicking a row makes it the
// dataset's current row (and so the current row of every field bound to the dataset), and a move of
// the cursor elsewhere selects the row here. Whole rows are selected unless the grid is set to select
// single cells, and the selection stays visible when the grid has no focus.
// Tab and Ctrl+Tab move the focus on to the next control, as in any other control of the window:
// the grid is no keyboard trap.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DbGrid(QWidget *parent = nullptr);

    // Shows the model's dataset and applies the model's column widths.
    void bind(DatasetModel *model);
    DatasetModel *datasetModel() const { return m_model; }
    // Selects the current cell only, not its whole row.
    void setCellSelection();

signals:
    // The learner moved the current row here (mouse or keyboard); not sent when the grid only follows
    // a move of the dataset's cursor made elsewhere.
    void rowChosen(int row);

protected:
    bool event(QEvent *event) override;

private:
    void followCursor(int row);
    void applyWidths();

    DatasetModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_rows = true;
};

} // namespace mirevo
