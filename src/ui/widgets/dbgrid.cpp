#include "ui/widgets/dbgrid.h"

#include "core/storage/dataset.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/rowwindowmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace mirevo {

DbGrid::DbGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One step of the vertical scroll bar is one dataset row: the window moves by whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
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
    m_window = new RowWindowModel(*model, this);
    m_window->place(0, shownRows());
    setModel(m_window);
    applyWidths();
    Dataset &dataset = model->dataset();
    connect(&dataset, &Dataset::currentChanged, this, &DbGrid::followCursor);
    connect(&dataset, &Dataset::resetDone, this, [this] {
        applyWidths();
        followCursor(m_model->dataset().position());
    });
    // Rows appended after the last one change what the scroll bar reaches.
    connect(&dataset, &Dataset::rowsAppended, this, [this] { syncScrollBar(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid())
                    return;
                const int row = datasetRow(current);
                // A clicked row is on screen already; one cut off at the bottom is brought wholly into
                // view later, as the view does for a click (scrollTo), not while the click is handled.
                m_chosen = true;
                m_model->dataset().moveTo(row);
                m_chosen = false;
                emit rowChosen(row);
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

int DbGrid::topRow() const
{
    return m_window ? m_window->top() : 0;
}

int DbGrid::datasetRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    return m_window && index.model() == m_window ? m_window->top() + index.row() : index.row();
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

QModelIndex DbGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!m_window)
        return QTableView::moveCursor(cursorAction, modifiers);
    Dataset &dataset = m_model->dataset();
    const int rows = m_window->sourceRows();
    const int from = dataset.position();
    int to = from;
    switch (cursorAction) {
    case MoveUp:
        to = from - 1;
        break;
    case MoveDown:
        to = from + 1;
        break;
    case MovePageUp:
        to = from - fullRows();
        break;
    case MovePageDown:
        to = from + fullRows();
        break;
    case MoveHome:
    case MoveEnd:
        if (!(modifiers & Qt::ControlModifier))
            return QTableView::moveCursor(cursorAction, modifiers); // along the row
        to = cursorAction == MoveHome ? 0 : rows - 1;
        break;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    if (rows == 0 || from < 0)
        return {};
    // The window may have to move, and with it what each of its rows shows: move the dataset's cursor
    // here, so that the view finds its current index already where the key leads.
    to = std::clamp(to, 0, rows - 1);
    if (currentIndex().isValid())
        m_column = currentIndex().column();
    if (dataset.moveTo(to))
        emit rowChosen(to);
    else
        followCursor(to);
    return m_window->index(m_window->windowRow(to), m_column);
}

void DbGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_window || m_steering) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The current row cut off at the bottom comes wholly into view; any other row is the window's
    // business only once it is the dataset's current row. Not while the grid itself selects the current
    // row after a scroll: the learner scrolled it to where it is.
    if (!m_syncing && index.isValid() && index.model() == m_window
        && datasetRow(index) == m_model->dataset().position())
        reveal(datasetRow(index));
    m_steering = true;
    QTableView::scrollTo(index, hint); // the horizontal part; the vertical one is undone below
    m_steering = false;
    syncScrollBar();
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    if (!m_window) {
        QTableView::scrollContentsBy(dx, dy);
        return;
    }
    if (dx)
        QTableView::scrollContentsBy(dx, 0);
    if (dy && !m_steering)
        placeWindow(verticalScrollBar()->value());
}

void DbGrid::updateGeometries()
{
    if (!m_window || m_steering || model() != m_window) { // (also while the view takes the model)
        QTableView::updateGeometries();
        return;
    }
    m_steering = true;
    QTableView::updateGeometries(); // sets the vertical scroll bar after the window's rows: undone below
    m_steering = false;
    // A current row wholly in view stays so when the viewport changes its height.
    const int current = m_model->dataset().position();
    const bool keep = m_viewportHeight != viewport()->height() && current >= m_window->top()
                      && current < m_window->top() + m_window->size() && current >= 0;
    m_viewportHeight = viewport()->height();
    placeWindow(m_window->top());
    if (keep)
        reveal(current);
}

int DbGrid::fullRows() const
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

int DbGrid::shownRows() const
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, (viewport()->height() + rowHeight - 1) / rowHeight);
}

void DbGrid::placeWindow(int top)
{
    const int last = std::max(0, m_window->sourceRows() - fullRows());
    // Rows leaving the window may take the view's current index with them, and the view then makes
    // another row current: that is no move of the learner's.
    const bool syncing = m_syncing;
    m_syncing = true;
    m_window->place(std::clamp(top, 0, last), shownRows());
    m_syncing = syncing;
    syncScrollBar();
    showCurrent();
}

void DbGrid::reveal(int row)
{
    int top = m_window->top();
    if (row < top)
        top = row;
    else if (row >= top + fullRows())
        top = row - fullRows() + 1;
    placeWindow(top);
}

void DbGrid::syncScrollBar()
{
    if (!m_window)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int full = fullRows();
    const bool steering = m_steering;
    m_steering = true;
    bar->setRange(0, std::max(0, m_window->sourceRows() - full));
    bar->setPageStep(full);
    bar->setSingleStep(1);
    bar->setValue(m_window->top());
    verticalHeader()->setOffset(0); // the window's first row is at the top
    m_steering = steering;
}

void DbGrid::showCurrent()
{
    const int at = m_window->windowRow(m_model->dataset().position());
    if (currentIndex().isValid())
        m_column = currentIndex().column();
    const bool syncing = m_syncing;
    m_syncing = true;
    if (at >= 0) {
        const QModelIndex index = m_window->index(at, std::clamp(m_column, 0, std::max(0, m_window->columnCount() - 1)));
        selectionModel()->setCurrentIndex(index, m_rows ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                        : QItemSelectionModel::ClearAndSelect);
    } else if (selectionModel()->hasSelection() || currentIndex().isValid()) {
        selectionModel()->clear(); // the current row is scrolled out of view
    }
    m_syncing = syncing;
}

void DbGrid::applyWidths()
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
    if (m_fit) {
        for (int column = 0; column < m_model->columnCount(); ++column)
            setColumnWidth(column, std::max(columnWidth(column), horizontalHeader()->sectionSizeHint(column)));
        fitRows(0, m_model->rowCount() - 1);
    }
}

void DbGrid::fitColumnsToTexts()
{
    Q_ASSERT(m_model); // after bind
    if (m_fit || !m_model)
        return;
    m_fit = true;
    Dataset &dataset = m_model->dataset();
    connect(&dataset, &Dataset::rowChanged, this, [this](int row) { fitRows(row, row); });
    connect(&dataset, &Dataset::rowInserted, this, [this](int row) { fitRows(row, row); });
    connect(&dataset, &Dataset::rowsAppended, this, &DbGrid::fitRows);
    applyWidths();
}

void DbGrid::fitRows(int first, int last)
{
    if (!m_model)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The grid line is drawn inside the column's width.
    const int line = showGrid() ? 1 : 0;
    const auto widest = [&](int column, int least) {
        for (int row = std::max(0, first); row <= last && row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->index(row, column);
            least = std::max(least, itemDelegateForIndex(index)->sizeHint(option, index).width() + line);
        }
        return least;
    };
    QHeaderView *header = horizontalHeader();
    QList<int> stretched;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (header->sectionResizeMode(column) == QHeaderView::Stretch) {
            stretched << column;
            continue;
        }
        const int width = widest(column, columnWidth(column));
        if (width != columnWidth(column))
            setColumnWidth(column, width);
    }
    // A column that takes the room the others leave keeps doing so while its texts fit there (with the
    // vertical scroll bar counted in); a text too long for it makes it a column of its texts' width.
    for (const int column : stretched) {
        int room = maximumViewportSize().width() - verticalHeader()->sizeHint().width()
                   - verticalScrollBar()->sizeHint().width();
        for (int other = 0; other < m_model->columnCount(); ++other)
            if (other != column)
                room -= columnWidth(other);
        const int width = widest(column, header->sectionSizeHint(column));
        if (width > room) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            setColumnWidth(column, width);
        }
    }
}

void DbGrid::followCursor(int row)
{
    if (!m_model)
        return;
    // The learner's own click needs no move of the window (the row is on screen), and must not get one
    // while the view still handles the click: its rows would show other dataset rows under the mouse.
    if (row >= 0 && row < m_window->sourceRows() && !(m_chosen && m_window->windowRow(row) >= 0))
        reveal(row);
    else
        showCurrent();
}

} // namespace mirevo
