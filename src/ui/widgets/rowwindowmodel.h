#pragma once

#include <QAbstractTableModel>

namespace mirevo {

class DatasetModel;

// The rows of a dataset model that a grid has room for: rows [top, top + size) of the source, shown as
// rows 0 .. size-1. A table view keeps state for every row of its model (its row header holds one entry
// per row and walks them all after an insert); over this window it keeps it only for the rows on screen,
// so a grid over a million answers costs what one over forty does. Moving the window changes the texts
// of its rows, not their number, so the view keeps its column widths and scroll position.
// The row header shows the indicator on the dataset's current row.
class RowWindowModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RowWindowModel(DatasetModel &source, QObject *parent = nullptr);

    DatasetModel &source() const { return m_source; }
    int top() const { return m_top; }
    int size() const { return m_size; }
    int sourceRows() const;

    // Shows `capacity` rows from `top` on, as many as the source has.
    void place(int top, int capacity);
    // The window's row of a source row; -1 when it is not in the window.
    int windowRow(int sourceRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Brings the window's row count to what the source has from top on, then says every row changed.
    void refit(bool contentsChanged);

    DatasetModel &m_source;
    int m_top = 0;
    int m_size = 0;
    int m_capacity = 1;
    int m_current = -1; // the source row the indicator is on
};

} // namespace mirevo
