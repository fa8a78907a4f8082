#include "ui/widgets/dbgrid.h"

#include "core/storage/dataset.h"
#include "ui/widgets/datasetmodel.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace mirevo {

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(22);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    // Keep the selected row as visible without focus as with it.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void DbGrid::bind(DatasetModel *model)
{
    m_model = model;
    setModel(model);
    applyWidths();
    Dataset &dataset = model->dataset();
    connect(&dataset, &Dataset::currentChanged, this, &DbGrid::followCursor);
    connect(&dataset, &Dataset::resetDone, this, [this] {
        applyWidths();
        followCursor(m_model->dataset().position());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid())
                    return;
                m_model->dataset().moveTo(current.row());
                emit rowChosen(current.row());
            });
    followCursor(dataset.position());
}

void DbGrid::setCellSelection()
{
    m_rows = false;
    setSelectionBehavior(QAbstractItemView::SelectItems);
    if (m_model)
        followCursor(m_model->dataset().position());
}

bool DbGrid::event(QEvent *event)
{
    // Ctrl+Tab leaves the grid as Tab does, in the direction Shift chooses.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && (key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QTableView::event(event);
}

void DbGrid::applyWidths()
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
}

void DbGrid::followCursor(int row)
{
    if (!m_model)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, m_rows ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                        : QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
}

} // namespace mirevo
