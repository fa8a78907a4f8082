/*
 * Presents a Dataset as a flat Qt table model, with either a given list of columns or, when that
 * list is empty, all the dataset's columns. The dataset's paired signals, one before and one after
 * a change, drive the matching begin and end calls, so views stay in step with its rows. m_source
 * maps each model column to a dataset column and is rebuilt on every reset. data() asks the
 * optional hook first, then falls back to the stored value and the column's own look.
 */
#include "ui/widgets/datasetmodel.h"

#include "core/storage/dataset.h"
#include "core/storage/database.h"

#include <QFont>

namespace mirevo {

// m_allColumns is read from m_columns because the parameter has already been moved from; m_columns
// must therefore stay declared before it.
DatasetModel::DatasetModel(Dataset &dataset, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns)),
      m_allColumns(m_columns.isEmpty())
{
    for (const GridColumn &column : std::as_const(m_columns))
        if (!dataset.declares(column.field))
            throw DbError(QStringLiteral("%1: 表示する列 '%2' がありません").arg(dataset.objectName(), column.field.name()));
    mapColumns();
    connect(&dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    // The mapping is renewed before endResetModel(), since views read the column count and titles
    // again as soon as that call signals the reset.
    connect(&dataset, &Dataset::resetDone, this, [this] {
        mapColumns();
        endResetModel();
    });
    connect(&dataset, &Dataset::aboutToAppend, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&dataset, &Dataset::rowsAppended, this, [this] { endInsertRows(); });
    connect(&dataset, &Dataset::aboutToInsert, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(&dataset, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    // A model names the row a moved row goes before, counted before the move.
    connect(&dataset, &Dataset::aboutToMove, this,
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
    connect(&dataset, &Dataset::rowMoved, this, [this] { endMoveRows(); });
    // With no columns there is no valid index to report, so nothing is emitted.
    connect(&dataset, &Dataset::rowChanged, this, [this](int row) {
        if (columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::mapColumns()
{
    m_source.clear();
    if (m_allColumns) {
        m_titles = m_dataset.columnNames();
        for (int i = 0; i < m_titles.size(); ++i)
            m_source.append(i);
        return;
    }
    for (const GridColumn &column : std::as_const(m_columns))
        m_source.append(m_dataset.columnIndex(column.field));
}

// Gives -1 for a model column outside the mapping.
int DatasetModel::sourceColumn(int column) const
{
    return m_source.value(column, -1);
}

int DatasetModel::columnOf(const Column &field) const
{
    if (m_allColumns)
        return m_dataset.columnIndex(field);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field == field)
            return i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataset.recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // This also rejects rows and columns out of range, so m_columns can be indexed directly below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Answered ahead of the hook, which therefore cannot change the row number.
    if (role == DatasetRowRole)
        return index.row();
    // An invalid QVariant from the hook means it has no opinion, and the defaults below apply.
    if (m_hook) {
        const QVariant answer = m_hook(index.row(), index.column(), role);
        if (answer.isValid())
            return answer;
    }
    // Showing every column: each as stored, in the grid's own look.
    const GridColumn *column = m_allColumns ? nullptr : &m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = m_dataset.value(index.row(), sourceColumn(index.column()));
        // The formatter gets the value as text, also for a null, which arrives as an empty string.
        if (role == Qt::DisplayRole && column && column->format)
            return column->format(value.toString());
        // Display turns a stored 12 into the text "12", while EditRole keeps the stored type. A
        // null is passed on as it is in both roles.
        return role == Qt::DisplayRole && !value.isNull() ? QVariant(value.toString()) : value;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column ? column->alignment : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        return column && column->foreground.isValid() ? QVariant(column->foreground) : QVariant();
    case Qt::FontRole:
        // A size of 0 or less leaves the font to the view.
        if (column && column->fontPixels > 0) {
            QFont font;
            font.setPixelSize(column->fontPixels);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return m_allColumns ? m_titles.value(section) : m_columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_allColumns ? Qt::Alignment(Qt::AlignCenter) : m_columns[section].titleAlignment);
        return {};
    }
    return {}; // the row indicator is the grid's
}

} // namespace mirevo
