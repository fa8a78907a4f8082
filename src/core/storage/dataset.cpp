#include "core/storage/dataset.h"

#include <QSqlRecord>

namespace mirevo {

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

void Dataset::setColumns(const QStringList &columns)
{
    m_columns = columns;
    m_index.clear();
    for (int i = columns.size() - 1; i >= 0; --i)
        m_index.insert(columns[i].toLower(), i); // the first of two equal names wins
}

Database &Dataset::db() const
{
    if (!m_db)
        throw DbError(QStringLiteral("データベースが開かれていません"));
    return *m_db;
}

int Dataset::columnIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

void Dataset::announceReset()
{
    m_position = recordCount() > 0 ? 0 : -1;
    emit resetDone();
    emit currentChanged(m_position);
}

void Dataset::setPosition(int row)
{
    if (row == m_position)
        return;
    m_position = row;
    emit currentChanged(row);
}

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

QVariant Dataset::field(const QString &name) const
{
    const int column = columnIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("%1: フィールド '%2' が見つかりません").arg(objectName(), name));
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

QueryDataset::QueryDataset(const QString &name, QObject *parent) : Dataset(name, parent)
{
}

void QueryDataset::close()
{
    emit aboutToReset();
    m_rows.clear();
    m_open = false;
    announceReset();
}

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

QVariant QueryDataset::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

// ---------------------------------------------------------------- TableDataset

namespace {
constexpr int kPageSize = 256;
constexpr int kMaxPages = 64;
} // namespace

TableDataset::TableDataset(const QString &table, QObject *parent) : Dataset(table, parent), m_table(table)
{
}

void TableDataset::open()
{
    emit aboutToReset();
    m_runs.clear();
    m_count = 0;
    m_pages.clear();
    try {
        QSqlQuery query = db().exec(Statement(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(m_table)));
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        setColumns(columns);

        // min and max come from the ends of the rowid tree; the count walks the smallest index.
        QSqlQuery bounds = db().exec(
            Statement(QStringLiteral("SELECT count(*),min(rowid),max(rowid) FROM %1").arg(m_table)));
        bounds.next();
        const qint64 count = bounds.value(0).toLongLong();
        const qint64 low = bounds.value(1).toLongLong();
        const qint64 high = bounds.value(2).toLongLong();
        if (count > 0 && high - low + 1 == count) {
            m_runs.append({0, low});
        } else if (count > 0) {
            // Gaps (a file made by other means): one run per island of consecutive rowids.
            QSqlQuery islands = db().exec(Statement(
                QStringLiteral("SELECT min(rowid),count(*) FROM (SELECT rowid,rowid-row_number() OVER (ORDER BY "
                               "rowid) AS island FROM %1) GROUP BY island ORDER BY 1")
                    .arg(m_table)));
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

const TableDataset::Run &TableDataset::runOf(int row) const
{
    const auto it = std::upper_bound(m_runs.cbegin(), m_runs.cend(), row,
                                     [](int r, const Run &run) { return r < run.firstRow; });
    return *(it - 1);
}

qint64 TableDataset::rowidAt(int row) const
{
    if (row < 0 || row >= m_count)
        return -1;
    const Run &run = runOf(row);
    return run.firstRowid + (row - run.firstRow);
}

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
    if (m_pages.size() >= kMaxPages)
        m_pages.clear();
    const int from = page * kPageSize;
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
    if (!m_pages.contains(page)) {
        try {
            loadPage(page);
        } catch (const DbError &) {
            return {}; // a view asking while the file is gone shows nothing; handlers see the error themselves
        }
    }
    const auto &rows = m_pages[page];
    const int index = row % kPageSize;
    return index < rows.size() ? rows[index].value(column) : QVariant();
}

QStringList TableDataset::bindFields(const QVariantMap &fields, Statement &statement) const
{
    QStringList names;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int column = columnIndex(it.key());
        if (column < 0)
            throw DbError(QStringLiteral("%1: フィールド '%2' が見つかりません").arg(m_table, it.key()));
        names << columnNames()[column];
        statement.bind(QStringLiteral(":p%1").arg(names.size() - 1), it.value());
    }
    return names;
}

qint64 TableDataset::append(const QVariantMap &fields)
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
    if (m_runs.isEmpty() || rowid != rowidAt(row - 1) + 1)
        m_runs.append({row, rowid});
    ++m_count;
    m_pages.remove(row / kPageSize);
    emit rowsAppended(row, row);
    setPosition(row);
    return rowid;
}

void TableDataset::complete(qint64 rowid, const QVariantMap &fields)
{
    Statement statement;
    QStringList sets = bindFields(fields, statement);
    for (int i = 0; i < sets.size(); ++i)
        sets[i] += QStringLiteral("=:p%1").arg(i);
    if (sets.isEmpty())
        return;
    statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=:rowid").arg(m_table, sets.join(u','));
    statement.bind(QStringLiteral(":rowid"), rowid);
    QSqlQuery query = db().exec(statement);
    if (query.numRowsAffected() != 1)
        throw DbError(QStringLiteral("%1: 行 %2 が見つかりません").arg(m_table).arg(rowid));
    const int row = rowOf(rowid);
    if (row >= 0) {
        m_pages.remove(row / kPageSize);
        emit rowChanged(row);
    }
}

} // namespace mirevo
