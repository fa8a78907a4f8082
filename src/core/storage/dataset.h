#pragma once

#include "core/storage/column.h"
#include "core/storage/database.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace mirevo {

// A named result with a cursor: what the window's grids, data-aware fields and charts show, and what
// handlers move and read. Subclasses decide where the rows come from (a statement, a table, or later a
// cheaper in-memory source with the same rows), so views only ever see this interface.
class Dataset : public QObject
{
    Q_OBJECT

public:
    // declared: the columns every result of this dataset must have (what its grids and readers use). A
    // result without one of them is refused as an error naming the column, never shown with a blank column.
    explicit Dataset(const QString &name, Columns declared = {}, QObject *parent = nullptr);

    // The connection the dataset reads; null until the database is open (every read then fails with
    // the error that no database is open, and the dataset stays empty).
    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }

    // Whole-result record count, whatever the current row.
    virtual int recordCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    QStringList columnNames() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    const Columns &declaredColumns() const { return m_declared; }
    // Whether every result has this column: it is declared, or the dataset declares nothing and the
    // current result has it.
    bool declares(const Column &column) const;
    // Where a column is in the current result; -1 only while the dataset is closed (no result, no rows).
    // A column the dataset does not declare is a programming error reported as DbError.
    int columnIndex(const Column &column) const;

    bool isEmpty() const { return recordCount() == 0; }
    // The current row, -1 when the result is empty or closed.
    int position() const { return m_position; }

    // Cursor moves; each returns whether the current row changed.
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int row);

    // A field of the current row by name; null when there is no current row. An unknown name is a
    // programming error reported as DbError, as the engine would.
    QVariant field(const Column &column) const;
    QString text(const Column &column) const { return field(column).toString(); }

    // Calls visit(row) for every row from the first to the last, without moving the cursor.
    void walk(const std::function<void(int row)> &visit) const;

signals:
    // The whole result is about to be replaced / was replaced (opened, refreshed, closed); after
    // resetDone the cursor is on the first row.
    void aboutToReset();
    void resetDone();
    // Rows [first, last] are about to be / were added at the end.
    void aboutToAppend(int first, int last);
    void rowsAppended(int first, int last);
    // A row is about to move / moved to another place (its values may change too: rowChanged follows).
    void aboutToMove(int from, int to);
    void rowMoved(int from, int to);
    // A row is about to be / was inserted before the end; the rows from there on move down by one.
    void aboutToInsert(int row);
    void rowInserted(int row);
    // A row's values changed.
    void rowChanged(int row);
    void currentChanged(int row);

protected:
    Database &db() const;
    // Takes a new result's column names; throws DbError naming a declared column that is not among them.
    void setColumns(const QStringList &columns);
    // Case-insensitive, like the engine's names; -1 when the result has no such column.
    int indexOfName(const QString &name) const;
    DbError unknownColumn(const QString &name) const;
    // After the rows were replaced: cursor to the first row, then tell the views.
    void announceReset();
    void setPosition(int row);

private:
    Database *m_db = nullptr;
    Columns m_declared;
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    int m_position = -1;
};

// A query: its statement is replaced and run again on every refresh; all rows are held in memory, so the
// record count is that of the whole result (never a half-fetched count).
class QueryDataset : public Dataset
{
    Q_OBJECT

public:
    explicit QueryDataset(const QString &name, Columns declared = {}, QObject *parent = nullptr);

    // Close, take the new statement, open. When the statement fails the query stays closed and empty,
    // its views show nothing, and the engine's error is thrown.
    void refresh(const Statement &statement);
    void close();
    bool isOpen() const { return m_open; }
    Statement statement() const { return m_statement; }

    int recordCount() const override { return m_rows.size(); }
    QVariant value(int row, int column) const override;
    // One value of a row read, replaced by what the database now holds (a write made through the session),
    // so the row need not be read again; rowChanged goes out. Nothing happens outside the rows.
    void setValue(int row, int column, const QVariant &value);

    // Reads the rows of `rows` (groups of this result that changed, with the same columns) and puts each
    // where the statement's order puts it: the row with the same values in keyColumns is replaced and
    // moved, a row with new keys is inserted. orderColumns are the statement's ORDER BY columns, which
    // must order every row apart (the keys among them); values compare as SQLite compares them (null
    // first, then numbers, then text by its UTF-8 bytes). Only the changed rows are read and announced,
    // so views move one row instead of being reset. Returns how many rows were read. Throws DbError; on
    // an error nothing changes.
    int patchRows(const Statement &rows, const QStringList &keyColumns, const QStringList &orderColumns);

private:
    Statement m_statement;
    QVector<QVector<QVariant>> m_rows;
    bool m_open = false;
};

// A table in stored order, read in pages by rowid so that a history of a million answers is neither
// held in memory nor re-read for each append. Rows are deleted only from the end (an answer taken back),
// so the rowids of the rows form a few runs of consecutive numbers (one in practice): row n is found from
// the runs, with no list of keys.
class TableDataset : public Dataset
{
    Q_OBJECT

public:
    // declared: the table's columns that its views and writers use (see Dataset).
    explicit TableDataset(const QString &table, Columns declared = {}, QObject *parent = nullptr);

    // The fields a row is stored with.
    using Fields = QList<QPair<Column, QVariant>>;

    void open();
    int recordCount() const override { return m_count; }
    QVariant value(int row, int column) const override;
    qint64 rowidAt(int row) const;
    int rowOf(qint64 rowid) const;

    // Stores a new row with the given fields, moves to it (the last row) and returns its rowid.
    qint64 append(const Fields &fields);
    // The row with this rowid was deleted from the table: when it is the last row, the table forgets it
    // without reading anything again; otherwise the table is read again. The views are reset either way.
    void forget(qint64 rowid);
    // Stores the given fields into the row with this rowid, wherever the cursor stands.
    void complete(qint64 rowid, const Fields &fields);

private:
    // Rows [firstRow, next run's firstRow) have the rowids firstRowid, firstRowid+1, ...
    struct Run
    {
        int firstRow;
        qint64 firstRowid;
    };

    void loadPage(int page) const;
    // The run that holds a row: the last run starting at or before it.
    const Run &runOf(int row) const;
    // Binds the fields' values as :p0, :p1, ... and returns their column names as the table spells them.
    QStringList bindFields(const Fields &fields, Statement &statement) const;

    QString m_table;
    QVector<Run> m_runs;
    int m_count = 0;
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages; // page -> rows
};

} // namespace mirevo
