/*
 * Presents a short run of a larger model's rows as a model of its own, reading each cell through
 * to the source. Window row r stands for source row m_top + r, and no cell data is kept here. The
 * source's signals are translated into window rows, clipped or dropped when they fall outside.
 * Outside a reset, changes in the number of rows go through refit, which announces them to the
 * view. The dataset's current row is tracked as well, for the mark in the row header.
 */
#include "ui/widgets/rowwindowmodel.h"

#include "core/storage/dataset.h"
#include "ui/widgets/datasetmodel.h"

namespace mirevo {

RowWindowModel::RowWindowModel(DatasetModel &source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source), m_current(source.dataset().position())
{
    m_size = std::min(m_capacity, sourceRows());
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The new top, size and current row must be in place before endResetModel, because views read
    // the model again on that signal.
    connect(&source, &QAbstractItemModel::modelReset, this, [this] {
        m_top = 0;
        m_size = std::min(m_capacity, sourceRows());
        m_current = m_source.dataset().position();
        endResetModel();
    });
    // Rows inserted below the window leave its contents alone and can at most fill free places.
    // With 4 rows shown and room for 10, an append at row 4 only adds rows; an insert at row 2
    // also shifts what is shown.
    connect(&source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) { refit(first < m_top + m_size); });
    connect(&source, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Keeps the top on a remaining row, or at 0 when none is left: top 40 with 35 rows
        // remaining becomes 34.
        m_top = std::max(0, std::min(m_top, sourceRows() - 1));
        refit(true);
    });
    // A row moved within the source changes what the window's rows show, not how many there are.
    connect(&source, &QAbstractItemModel::rowsMoved, this, [this] { refit(true); });
    connect(&source, &QAbstractItemModel::layoutChanged, this, [this] { refit(true); });
    connect(&source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Clips the change to the window. With top 20 and 10 rows, a change of source rows
                // 15 to 22 becomes window rows 0 to 2; one of rows 40 to 45 gives 20 to 9 and is
                // dropped.
                const int first = std::max(topLeft.row() - m_top, 0);
                const int last = std::min(bottomRight.row() - m_top, m_size - 1);
                if (first <= last)
                    emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
            });
    connect(&source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    emit headerDataChanged(orientation, first, last);
            });
    connect(&source.dataset(), &Dataset::currentChanged, this, [this](int row) {
        // The old row is looked up before m_current is overwritten, so that its mark gets
        // repainted away. Either row may lie outside the window and then needs no signal.
        const int old = windowRow(m_current);
        m_current = row;
        const int now = windowRow(row);
        if (old >= 0)
            emit headerDataChanged(Qt::Vertical, old, old);
        if (now >= 0 && now != old)
            emit headerDataChanged(Qt::Vertical, now, now);
    });
}

int RowWindowModel::sourceRows() const
{
    return m_source.rowCount();
}

// The top is not limited at the end here: one past the last source row gives an empty window. The
// capacity is at least 1, which keeps the bounds in refit valid.
void RowWindowModel::place(int top, int capacity)
{
    top = std::max(0, top);
    const bool moved = top != m_top;
    m_top = top;
    m_capacity = std::max(1, capacity);
    refit(moved);
}

int RowWindowModel::windowRow(int sourceRow) const
{
    return sourceRow >= m_top && sourceRow < m_top + m_size ? sourceRow - m_top : -1;
}

// Grows or shrinks the window at its bottom edge, whichever way it moved. The rows that stay keep
// their window numbers, so a view's selection stays on the window row and not on the source row;
// contentsChanged says that those rows now show something else.
void RowWindowModel::refit(bool contentsChanged)
{
    // With 100 source rows, top 95 and capacity 10 this gives 5; a top beyond the end gives a
    // negative count, raised to 0.
    const int want = std::clamp(sourceRows() - m_top, 0, m_capacity);
    if (want > m_size) {
        beginInsertRows({}, m_size, want - 1);
        m_size = want;
        endInsertRows();
    } else if (want < m_size) {
        beginRemoveRows({}, want, m_size - 1);
        m_size = want;
        endRemoveRows();
    }
    // Without rows or columns there is no valid index to report a change for.
    if (contentsChanged && m_size > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(m_size - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_size - 1);
    }
}

int RowWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_size;
}

int RowWindowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_source.columnCount();
}

QVariant RowWindowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_source.data(m_source.index(m_top + index.row(), index.column()), role);
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return m_source.headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_top + section == m_current ? QStringLiteral("▶") : QString();
    return {};
}

Qt::ItemFlags RowWindowModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QAbstractTableModel::flags(index);
    return m_source.flags(m_source.index(m_top + index.row(), index.column()));
}

} // namespace mirevo
