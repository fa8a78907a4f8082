#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace mirevo {

// A database or file error, carrying the engine's (or the file system's) own text. Storage never shows a
// dialog; the UI catches this at the handler and shows the text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A statement and the values bound to its named parameters (":name"). Every value that comes from a list,
// an edit or the clock travels here, never spliced into the text.
struct Statement
{
    QString sql;
    QList<QPair<QString, QVariant>> binds;

    Statement() = default;
    Statement(QString text) : sql(std::move(text)) {}
    Statement(const char *text) : sql(QString::fromUtf8(text)) {}
    Statement &bind(const QString &name, const QVariant &value)
    {
        binds.append({name, value});
        return *this;
    }
    bool operator==(const Statement &) const = default;
};

// One SQLite connection. The file lives beside the executable and holds the question table, the answer
// record table and the run log table.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the learner's existing database. Never creates a file: a missing, unreadable or foreign file,
    // or one without our tables, is an error.
    static std::unique_ptr<Database> openExisting(const QString &path);
    // Creates a new database with the whole schema (the bank tool and tests use this). Fails when the
    // file already exists.
    static std::unique_ptr<Database> createNew(const QString &path);

    QString path() const { return m_path; }
    QSqlDatabase handle() const;

    // Prepares, binds and executes; throws DbError with the engine's text on failure.
    QSqlQuery exec(const Statement &statement) const;
    // The first column of the first row (null when there is no row).
    QVariant scalar(const Statement &statement) const;

    // Runs work inside one transaction: everything it wrote is committed together, or, when it throws,
    // nothing of it stays and the error goes on to the caller.
    void transaction(const std::function<void()> &work);

private:
    explicit Database(const QString &path);
    void open(bool mayCreate);

    QString m_path;
    QString m_connection;
};

} // namespace mirevo
