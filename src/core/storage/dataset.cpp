/*
 * Keeps rows and a cursor for views that follow its signals. The base resolves column names and
 * moves the cursor. One dataset holds the entire result of a statement in memory and can patch
 * single rows into their sorted place; the other holds only a map from row numbers to rowids and
 * reads the table in pages as values are asked for. A reload emits aboutToReset, replaces the
 * state and ends in announceReset(), also when it fails, so that views are not left in the middle
 * of a reset.
 */
#include "core/storage/dataset.h"

#include <QSqlRecord>

namespace mirevo {

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(const QString &name, Columns declared, QObject *parent)
    : QObject(parent), m_declared(std::move(declared))
{
    setObjectName(name);
}

// Names are indexed in lower case, so lookups ignore case as Column does. For the columns A, b, a
// the loop stores "a" as 2 and then overwrites it with 0.
void Dataset::setColumns(const QStringList &columns)
{
    m_columns = columns;
    m_index.clear();
    for (int i = columns.size() - 1; i >= 0; --i)
        m_index.insert(columns[i].toLower(), i); // the first of two equal names wins
    for (const Column &column : std::as_const(m_declared))
        if (indexOfName(column.name()) < 0) {
            // A statement that lost a column its views show: refused now, not shown as a blank column.
            m_columns.clear();
            // Names and index are emptied together, so a refused result leaves no column that
            // could still be resolved.
            m_index.clear();
            throw DbError(QStringLiteral("%1: 結果に列 '%2' がありません").arg(objectName(), column.name()));
        }
}

DbError Dataset::unknownColumn(const QString &name) const
{
    return DbError(QStringLiteral("%1: フィールド '%2' が見つかりません").arg(objectName(), name));
}

Database &Dataset::db() const
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    return *m_db;
}

int Dataset::indexOfName(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

// With a declared list that list alone decides, even before a result is loaded; without one the
// columns of the current result do.
bool Dataset::declares(const Column &column) const
{
    return m_declared.isEmpty() ? indexOfName(column.name()) >= 0 : m_declared.contains(column);
}

// Throws for a column that is not declared, but returns -1 for a declared one while no columns are
// loaded. Callers have to deal with the -1.
int Dataset::columnIndex(const Column &column) const
{
    if (!declares(column))
        throw unknownColumn(column.name());
    return indexOfName(column.name());
}

// The new row count must be in place before this is called. currentChanged goes out even if the
// position keeps its number, because another record may now stand there.
void Dataset::announceReset()
{
    m_position = recordCount() > 0 ? 0 : -1;
    emit resetDone();
    emit currentChanged(m_position);
}

// Does no range check: moveTo() does that for the navigation calls, and other callers pass a row
// they know to exist.
void Dataset::setPosition(int row)
{
    if (row == m_position)
        return;
    m_position = row;
    emit currentChanged(row);
}

// False means the cursor did not move, which includes asking for the row it is on. On an empty
// dataset last() asks for row -1 and is refused here, so the navigation calls need no check of
// their own.
bool Dataset::moveTo(int row)
{
    if (row < 0 || row >= recordCount() || row == m_position)
        return false;
    setPosition(row);
    return true;
}

bool Dataset::first()
{
    return moveTo(0);
}

bool Dataset::prior()
{
    return moveTo(m_position - 1);
}

bool Dataset::next()
{
    return moveTo(m_position + 1);
}

bool Dataset::last()
{
    return moveTo(recordCount() - 1);
}

// A column that is not declared throws even when there is no current row; an empty value is
// returned only for a column that is known.
QVariant Dataset::field(const Column &name) const
{
    const int column = columnIndex(name);
    if (column < 0) // closed: no current row either
        return {};
    if (m_position < 0 || m_position >= recordCount())
        return {};
    return value(m_position, column);
}

void Dataset::walk(const std::function<void(int)> &visit) const
{
    const int n = recordCount();
    for (int row = 0; row < n; ++row)
        visit(row);
}

// ---------------------------------------------------------------- QueryDataset

QueryDataset::QueryDataset(const QString &name, Columns declared, QObject *parent)
    : Dataset(name, std::move(declared), parent)
{
}

void QueryDataset::close()
{
    emit aboutToReset();
    m_rows.clear();
    m_open = false;
    announceReset();
}

// The old rows go before the statement runs, so a failure leaves the dataset closed and empty
// rather than showing an outdated result. The error goes on to the caller after the reset has been
// completed.
void QueryDataset::refresh(const Statement &statement)
{
    emit aboutToReset();
    m_rows.clear();
    m_open = false;
    m_statement = statement;
    try {
        QSqlQuery query = db().exec(statement);
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        setColumns(columns);
        // QSQLITE fetches lazily and cannot report a size: take the whole result now.
        const int n = record.count();
        while (query.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = query.value(i);
            m_rows.append(std::move(row));
        }
        m_open = true;
    } catch (...) {
        m_rows.clear();
        announceReset();
        throw;
    }
    announceReset();
}

namespace {

// How SQLite orders two values of a result: null first, then numbers by value (integers and reals
// alike), then text by the bytes of its UTF-8 form (the BINARY collation), then blobs by their bytes.
int compareAsSqlite(const QVariant &a, const QVariant &b)
{
    const auto rank = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
        case QMetaType::Double:
        case QMetaType::Bool:
            return 1;
        case QMetaType::QByteArray:
            return 3;
        default:
            return 2;
        }
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Two integers are compared as integers, since a double cannot tell 9007199254740993 from
        // 9007199254740992. As soon as one side is a real, both are compared as doubles.
        if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
    case 2: {
        // QString's own order goes by UTF-16 units and differs beyond the basic plane: U+1F600
        // sorts before U+FF5E there (D83D < FF5E), but after it in UTF-8 (F0 > EF).
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        const int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    }
}

} // namespace

// Replaces the rows whose key columns match, adds those that match none, and puts each where
// orderColumns place it. The present rows must already be in ascending order of these columns, as
// the place is found by binary search. Rows missing from the statement's result are not removed.
// Returns the number of rows read, whether or not their values differed.
int QueryDataset::patchRows(const Statement &rows, const QStringList &keyColumns, const QStringList &orderColumns)
{
    const auto indexes = [this](const QStringList &names) {
        QVector<int> result;
        for (const QString &name : names) {
            const int column = indexOfName(name);
            if (column < 0)
                throw unknownColumn(name);
            result.append(column);
        }
        return result;
    };
    const QVector<int> keys = indexes(keyColumns);
    const QVector<int> order = indexes(orderColumns);

    // Everything is read before anything changes, so a failed read leaves the result as it was.
    QVector<QVector<QVariant>> changed;
    {
        QSqlQuery query = db().exec(rows);
        const QSqlRecord record = query.record();
        // Rows are replaced whole and read by column number, so the names must agree position by
        // position, not merely as a set.
        bool sameColumns = record.count() == columnCount();
        for (int i = 0; sameColumns && i < record.count(); ++i)
            sameColumns = record.fieldName(i).compare(columnNames()[i], Qt::CaseInsensitive) == 0;
        if (!sameColumns)
            throw DbError(QStringLiteral("%1: 更新する行の列が結果の列と異なります").arg(objectName()));
        const int n = record.count();
        while (query.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = query.value(i);
            changed.append(std::move(row));
        }
    }

    const auto before = [&](const QVector<QVariant> &a, const QVector<QVariant> &b) {
        for (int column : order)
            if (const int c = compareAsSqlite(a[column], b[column]))
                return c < 0;
        return false;
    };
    // Each row is matched against the result as the previous ones left it, so a key that occurs
    // twice is added once and then replaced.
    for (QVector<QVariant> &row : changed) {
        int from = -1;
        for (int i = 0; i < m_rows.size() && from < 0; ++i) {
            bool same = true;
            for (int column : keys)
                same = same && compareAsSqlite(m_rows[i][column], row[column]) == 0;
            if (same)
                from = i;
        }
        // The place among the other rows: the first that does not sort before the changed one.
        int low = 0, high = int(m_rows.size()) - (from >= 0 ? 1 : 0);
        // The search runs over the list without the changed row, and "at" skips over it. In 10,
        // 20, 30, 40 with 20 becoming 35, high starts at 3: mid 1 reads 30 (low becomes 2), mid 2
        // reads 40 (high becomes 2). The row goes to 2, giving 10, 30, 35, 40.
        while (low < high) {
            const int mid = (low + high) / 2;
            const int at = from >= 0 && mid >= from ? mid + 1 : mid;
            if (before(m_rows[at], row))
                low = mid + 1;
            else
                high = mid;
        }
        const int to = low;
        // Taken before any signal or change, so the shifts below are reckoned from the old place.
        const int position = this->position();
        if (from < 0 && to == m_rows.size()) {
            emit aboutToAppend(to, to);
            m_rows.append(std::move(row));
            emit rowsAppended(to, to);
            if (position < 0)
                setPosition(0);
        } else if (from < 0) {
            emit aboutToInsert(to);
            m_rows.insert(to, std::move(row));
            emit rowInserted(to);
            if (position >= to)
                setPosition(position + 1);
        } else {
            if (from != to) {
                emit aboutToMove(from, to);
                m_rows.move(from, to);
            }
            // Written before rowMoved is emitted, so that a listener reading the row then finds
            // the new values.
            m_rows[to] = std::move(row);
            // Rows between the two places shift by one: a move from 1 to 3 takes a cursor on 2 to
            // 1, a move from 3 to 1 takes it to 3.
            if (from != to) {
                emit rowMoved(from, to);
                // The cursor stays on its record.
                if (position == from)
                    setPosition(to);
                else if (from < position && position <= to)
                    setPosition(position - 1);
                else if (to <= position && position < from)
                    setPosition(position + 1);
            }
            // For a row that keeps its place this is the only signal, also when the cursor is on
            // it.
            emit rowChanged(to);
        }
    }
    return int(changed.size());
}

// Changes the copy in memory only: nothing is written to the database and the row is not sorted
// anew. An index out of range is ignored without a signal.
void QueryDataset::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return;
    m_rows[row][column] = value;
    emit rowChanged(row);
}

QVariant QueryDataset::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

// ---------------------------------------------------------------- TableDataset

namespace {
// At most 64 * 256 = 16384 rows are cached. Row 300 is index 44 of page 1.
constexpr int kPageSize = 256;
constexpr int kMaxPages = 64;
} // namespace

TableDataset::TableDataset(const QString &table, Columns declared, QObject *parent)
    : Dataset(table, std::move(declared), parent), m_table(table)
{
}

// Builds the map from row numbers to rowids without loading the rows. A run holds its first row
// and first rowid; the rows after it, up to the next run, have consecutive rowids.
void TableDataset::open()
{
    emit aboutToReset();
    m_runs.clear();
    m_count = 0;
    m_pages.clear();
    try {
        // LIMIT 0 yields the column names without fetching a row.
        QSqlQuery query = db().exec(Statement(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(m_table)));
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        setColumns(columns);

        // Each bound in a query of its own: a lone min or max is read from the end of the rowid tree,
        // while min and max beside count(*) in one query make the engine scan every row. The count walks
        // the pages of the smallest index (the one cost here that grows with the table).
        QSqlQuery bounds = db().exec(Statement(
            QStringLiteral("SELECT (SELECT count(*) FROM %1),(SELECT min(rowid) FROM %1),(SELECT max(rowid) FROM %1)")
                .arg(m_table)));
        bounds.next();
        const qint64 count = bounds.value(0).toLongLong();
        const qint64 low = bounds.value(1).toLongLong();
        const qint64 high = bounds.value(2).toLongLong();
        // Rowids are distinct, so as many rows as the span has values means no gap: 5, 6, 7 give 7
        // - 5 + 1 = 3.
        if (count > 0 && high - low + 1 == count) {
            m_runs.append({0, low});
        } else if (count > 0) {
            // Gaps (a file made by other means): one run per island of consecutive rowids.
            QSqlQuery islands = db().exec(Statement(
                QStringLiteral("SELECT min(rowid),count(*) FROM (SELECT rowid,rowid-row_number() OVER (ORDER BY "
                               "rowid) AS island FROM %1) GROUP BY island ORDER BY 1")
                    .arg(m_table)));
            // Within an island rowid minus row number is constant: 1, 2, 3, 7, 8 give 0, 0, 0, 3,
            // 3, hence the runs {0, 1} and {3, 7}. Sorting by the smallest rowid keeps the runs
            // ascending, which the lookups below rely on.
            int row = 0;
            while (islands.next()) {
                m_runs.append({row, islands.value(0).toLongLong()});
                row += islands.value(1).toInt();
            }
        }
        m_count = int(count);
    } catch (...) {
        m_runs.clear();
        m_count = 0;
        announceReset();
        throw;
    }
    announceReset();
}

// The last run that starts at or before row. Needs a row within the count: the first run starts at
// row 0, so there is then a run before the one upper_bound finds.
const TableDataset::Run &TableDataset::runOf(int row) const
{
    const auto it = std::upper_bound(m_runs.cbegin(), m_runs.cend(), row,
                                     [](int r, const Run &run) { return r < run.firstRow; });
    return *(it - 1);
}

// With the runs {0, 1} and {3, 7}, row 4 has rowid 7 + (4 - 3) = 8.
qint64 TableDataset::rowidAt(int row) const
{
    if (row < 0 || row >= m_count)
        return -1;
    const Run &run = runOf(row);
    return run.firstRowid + (row - run.firstRow);
}

// The reverse of rowidAt(), with -1 for a rowid the map does not hold. With the runs {0, 1} and
// {3, 7} and five rows, rowid 5 falls to the first run, but its offset 4 is not below that run's 3
// rows.
int TableDataset::rowOf(qint64 rowid) const
{
    for (int i = int(m_runs.size()) - 1; i >= 0; --i) {
        const Run &run = m_runs[i];
        if (rowid < run.firstRowid)
            continue;
        const int end = i + 1 < m_runs.size() ? m_runs[i + 1].firstRow : m_count;
        const qint64 offset = rowid - run.firstRowid;
        return offset < end - run.firstRow ? int(run.firstRow + offset) : -1;
    }
    return -1;
}

void TableDataset::loadPage(int page) const
{
    // A full cache is dropped as a whole, so no reference into m_pages may be kept across a load.
    if (m_pages.size() >= kMaxPages)
        m_pages.clear();
    const int from = page * kPageSize;
    // The last page may be short: of 600 rows, page 2 covers 512 to 599.
    const int to = std::min<int>(from + kPageSize, m_count) - 1;
    QVector<QVector<QVariant>> rows;
    if (from <= to) {
        // The rowids between those of the two rows are exactly the rows between them.
        QSqlQuery query = db().exec(
            Statement(QStringLiteral("SELECT * FROM %1 WHERE rowid BETWEEN :lo AND :hi ORDER BY rowid").arg(m_table))
                .bind(QStringLiteral(":lo"), rowidAt(from))
                .bind(QStringLiteral(":hi"), rowidAt(to)));
        const int n = columnCount();
        while (query.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = query.value(i);
            rows.append(std::move(row));
        }
    }
    m_pages.insert(page, rows);
}

QVariant TableDataset::value(int row, int column) const
{
    if (row < 0 || row >= m_count || column < 0 || column >= columnCount())
        return {};
    const int page = row / kPageSize;
    // A failed load stores no page, so the next request tries the database again.
    if (!m_pages.contains(page)) {
        try {
            loadPage(page);
        } catch (const DbError &) {
            return {}; // a view asking while the file is gone shows nothing; handlers see the error themselves
        }
    }
    const auto &rows = m_pages[page];
    const int index = row % kPageSize;
    // A page can hold fewer rows than the map expects when rows were deleted after open().
    return index < rows.size() ? rows[index].value(column) : QVariant();
}

// Returns the names as the table spells them and binds the values as :p0, :p1 and so on in the
// same order. append() and complete() number their placeholders by this rule.
QStringList TableDataset::bindFields(const Fields &fields, Statement &statement) const
{
    QStringList names;
    for (const auto &[name, value] : fields) {
        const int column = columnIndex(name);
        if (column < 0)
            throw unknownColumn(name.name());
        names << columnNames()[column];
        statement.bind(QStringLiteral(":p%1").arg(names.size() - 1), value);
    }
    return names;
}

qint64 TableDataset::append(const Fields &fields)
{
    Statement statement;
    const QStringList names = bindFields(fields, statement);
    QStringList params;
    for (int i = 0; i < names.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    statement.sql = names.isEmpty()
                        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(m_table, names.join(u','), params.join(u','));
    QSqlQuery query = db().exec(statement);
    const qint64 rowid = query.lastInsertId().toLongLong();
    const int row = m_count;
    emit aboutToAppend(row, row);
    // A rowid that follows the last one extends the last run; any other starts a new one. After
    // rowids 1 to 3, a 4 needs no entry while a 9 adds {3, 9}. The new rowid must lie above the
    // earlier ones, or the runs would no longer be ascending.
    if (m_runs.isEmpty() || rowid != rowidAt(row - 1) + 1)
        m_runs.append({row, rowid});
    ++m_count;
    // The page may be cached without the new row: with 600 rows page 2 holds 88, and row 600 would
    // read as empty.
    m_pages.remove(row / kPageSize);
    emit rowsAppended(row, row);
    setPosition(row);
    return rowid;
}

// Takes a row out of the map and deletes nothing from the table. Only the last row can be dropped
// cheaply; for another one the map is built anew. Either way the cursor returns to the first row.
void TableDataset::forget(qint64 rowid)
{
    const int last = m_count - 1;
    if (last < 0 || rowidAt(last) != rowid) {
        open();
        return;
    }
    emit aboutToReset();
    m_count = last;
    // A run that held just this row would otherwise start beyond the end.
    if (!m_runs.isEmpty() && m_runs.last().firstRow == last)
        m_runs.removeLast();
    m_pages.remove(last / kPageSize);
    announceReset();
}

void TableDataset::complete(qint64 rowid, const Fields &fields)
{
    Statement statement;
    QStringList sets = bindFields(fields, statement);
    for (int i = 0; i < sets.size(); ++i)
        sets[i] += QStringLiteral("=:p%1").arg(i);
    // Without fields nothing is written, and the rowid is not checked either.
    if (sets.isEmpty())
        return;
    statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=:rowid").arg(m_table, sets.join(u','));
    statement.bind(QStringLiteral(":rowid"), rowid);
    QSqlQuery query = db().exec(statement);
    // An UPDATE that matches no row is no error to SQLite; only the count of affected rows shows
    // it.
    if (query.numRowsAffected() != 1)
        throw DbError(QStringLiteral("%1: 行 %2 が見つかりません").arg(m_table).arg(rowid));
    // A row added by another connection since open() is updated in the table but has no row number
    // here, so no signal is emitted for it.
    const int row = rowOf(rowid);
    if (row >= 0) {
        m_pages.remove(row / kPageSize);
        emit rowChanged(row);
    }
}

} // namespace mirevo
