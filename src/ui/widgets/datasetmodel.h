#pragma once

#include "core/storage/column.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

#include <functional>

namespace mirevo {

class Dataset;

// One column of a grid: the dataset field it shows, its title and how its cells look.
struct GridColumn
{
    Column field;
    QString title;
    int width = -1; // -1: the view's default
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const QString &)> format; // display text from the stored text; empty: as stored
    QColor foreground;                               // invalid: the grid's own
    int fontPixels = 0;                              // 0: the grid's own
    Qt::Alignment titleAlignment = Qt::AlignCenter;
};

// A table model over a dataset. With no columns given it shows every column of the result under its
// own name (what data-aware fields map onto); with columns it shows those, looked up by name at each
// reset. A column the dataset does not declare is refused when the model is made (DbError naming it), so
// a misnamed column never shows as a blank one. The model follows the dataset's resets, appends and
// changes.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The dataset row a cell shows, whatever model shows it (a grid shows a window of the rows).
    static constexpr int DatasetRowRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset &dataset, QList<GridColumn> columns = {}, QObject *parent = nullptr);

    Dataset &dataset() const { return m_dataset; }
    const QList<GridColumn> &columns() const { return m_columns; }
    // The dataset column shown in a model column (-1 while the dataset is closed).
    int sourceColumn(int column) const;
    // The model column that shows a field, -1 when none (or, showing every column, while the dataset is
    // closed).
    int columnOf(const Column &field) const;

    // A page may answer a role itself for a cell (a rate band's background, a slow answer's colour);
    // an invalid result falls through to the default.
    using RoleHook = std::function<QVariant(int row, int column, int role)>;
    void setRoleHook(RoleHook hook) { m_hook = std::move(hook); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapColumns();

    Dataset &m_dataset;
    QList<GridColumn> m_columns;
    bool m_allColumns;
    QStringList m_titles; // showing every column: the result's own names
    QVector<int> m_source;
    RoleHook m_hook;
};

} // namespace mirevo
