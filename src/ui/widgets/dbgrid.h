#pragma once

#include <QTableView>

namespace mirevo {

class Dataset;
class DatasetModel;
class RowWindowModel;

// A read-only grid over a dataset that shares the dataset's cursor: clicking a row makes it the
// dataset's current row (and so the current row of every field bound to the dataset), and a move of
// the cursor elsewhere selects the row here. Whole rows are selected unless the grid is set to select
// single cells, and the selection stays visible when the grid has no focus. The row header shows an
// indicator on the current row.
// Tab and Ctrl+Tab move the focus on to the next control, as in any other control of the window:
// the grid is no keyboard trap.
//
// The view's model holds only the rows on screen (a RowWindowModel over the dataset's model), so that
// opening, filling and appending to a grid costs the same at a hundred rows and at a million. The
// vertical scroll bar, the arrow and page keys and Ctrl+Home/End move that window over the dataset;
// row numbers that the grid hands out (rowChosen, topRow) are the dataset's.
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
    // Each column at least as wide as its title and every text of the dataset, so no cell is cut: the
    // model's widths are the least widths, and a changed or added row widens its columns when it needs
    // to. Every row is measured, so this is for grids of a few thousand rows. Too wide for the grid, it
    // scrolls across. After bind.
    void fitColumnsToTexts();
    // The dataset row shown first (at the top of the grid).
    int topRow() const;
    // The dataset row a cell of the view's model shows; -1 for an invalid index.
    int datasetRow(const QModelIndex &index) const;

    // Vertically, only the dataset's current row is brought into view (the window follows the cursor);
    // horizontally as any table view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    // The learner moved the current row here (mouse or keyboard); not sent when the grid only follows
    // a move of the dataset's cursor made elsewhere.
    void rowChosen(int row);

protected:
    bool event(QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void followCursor(int row);
    // Moves the window so that a dataset row is wholly in view.
    void reveal(int row);
    // Puts the window's first row at a dataset row (within what can be scrolled to), then the scroll bar
    // and the selection after it.
    void placeWindow(int top);
    // Selects the dataset's current row when it is in the window, else nothing.
    void showCurrent();
    void syncScrollBar();
    // Rows that fit wholly in the viewport (at least one), and rows that show at all.
    int fullRows() const;
    int shownRows() const;
    void applyWidths();
    // Widens the columns to the texts of dataset rows first to last (see fitColumnsToTexts).
    void fitRows(int first, int last);

    DatasetModel *m_model = nullptr;
    RowWindowModel *m_window = nullptr;
    bool m_syncing = false;  // the grid itself moves the selection
    bool m_steering = false; // the grid itself sets the vertical scroll bar
    bool m_chosen = false;   // the learner's click moves the dataset's cursor
    bool m_rows = true;
    bool m_fit = false;
    int m_column = 0;
    int m_viewportHeight = -1;
};

} // namespace mirevo
