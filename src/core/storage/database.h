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

// What went wrong with the database file, so that the learner can be told what to do about it.
enum class DbFault {
    Other,       // anything else: the engine's text says what
    Missing,     // no file at the path
    NotDatabase, // a file, but not an SQLite database (empty, or other bytes)
    Damaged,     // an SQLite database whose pages are broken
    Foreign,     // an SQLite database without our tables and columns
    Locked,      // another program holds the database
    ReadOnly,    // the file or its folder cannot be written
    DiskFull,    // no room left on the disk
    Newer,       // made by a newer version of this program
    CannotOpen,  // the file system refused to open the file
};

// A database or file error, carrying the engine's (or the file system's) own text, what kind of fault it
// is and the database file concerned. Storage never shows a dialog; the UI catches this at the handler
// and shows it.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, DbFault fault = DbFault::Other, const QString &path = QString());
    QString text() const { return m_text; }
    DbFault fault() const { return m_fault; }
    QString path() const { return m_path; }

private:
    QString m_text;
    DbFault m_fault;
    QString m_path;
};

// The kind of fault behind an engine error: by SQLite's result code, or by its (fixed, English) text
// where the driver passes no code, as for a failed commit. The engine calls a full disk met while it grows
// its shared-memory index or log a "disk I/O error": with diskNearlyFull such an error is a full disk.
DbFault classifyEngineError(int sqliteCode, const QString &engineText, bool diskNearlyFull = false);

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
    // or one without our tables and columns, is an error, and such a file is left exactly as it was: it is
    // checked by reading only, before the journal mode is set or the schema upgraded. A file or folder
    // that cannot be written is opened read-only (see readOnly()), and so is a file whose disk has too
    // little room left for a run (diskspace::roomToWrite): the engine is not let write on a full disk.
    // An older file is brought up to date first; progress hears how far a long upgrade has come.
    static std::unique_ptr<Database> openExisting(const QString &path,
                                                  const std::function<void(int done, int total)> &progress = {});
    // Creates a new database with the whole schema (the bank tool and tests use this). Fails when the
    // file already exists.
    static std::unique_ptr<Database> createNew(const QString &path);
    // Opens a database only to read it, as it is: never upgraded, never written, whatever the file's
    // rights (another computer's copy being brought in). The same checks as openExisting, by reading only;
    // an older version is accepted, a newer one refused.
    static std::unique_ptr<Database> openForReading(const QString &path);
    // How a connection opens a file for reading only: as a file that cannot change, or through the
    // engine's shared memory when a write-ahead log was left beside it (the log holds committed answers).
    // A URI the engine understands, e.g. for ATTACH on a connection of this class.
    static QString readOnlyUri(const QString &path);
    // Opens a file from outside (another computer's copy) to look at its shape before anything of it is
    // trusted: read-only, never upgraded or checked against our tables, with the engine's defensive
    // setting on and its schema untrusted, so that nothing the file's own schema holds (a default, a
    // generated column, a trigger or view, an index expression) can call a function with side effects or
    // change the file. Throws DbError for a file the engine cannot open.
    static std::unique_ptr<Database> openUntrusted(const QString &path);
    // An empty database in memory, gone with the object (the expected shape of a file, built by the
    // program's own create and upgrade steps).
    static std::unique_ptr<Database> openInMemory();

    QString path() const { return m_path; }
    QSqlDatabase handle() const;
    // Nothing can be stored in this run: see readOnlyCause().
    bool readOnly() const { return m_readOnly; }
    enum class ReadOnlyCause {
        None,           // written as usual
        WriteProtected, // the file or its folder is write-protected
        DiskFull,       // the disk had too little room left when the file was opened
        Reader,         // opened for reading only (openReader)
    };
    ReadOnlyCause readOnlyCause() const { return m_readOnlyCause; }

    // Opens the existing file for reading only, beside the connection that writes it (the write-ahead
    // log lets a reader go on while answers are written): for a copy made on a thread of its own. The
    // connection belongs to the thread that opens it and must be closed there.
    static std::unique_ptr<Database> openReader(const QString &path);

    // Copies what the write-ahead log holds into the database file and empties the log, so that the one
    // file holds everything. Does nothing on a read-only database; a log that another program keeps busy
    // is left for the next time.
    void checkpoint();

    // Prepares, binds and executes; throws DbError with the engine's text on failure.
    QSqlQuery exec(const Statement &statement) const;
    // The first column of the first row (null when there is no row).
    QVariant scalar(const Statement &statement) const;

    // Runs work inside one transaction: everything it wrote is committed together, or, when it throws,
    // nothing of it stays and the error goes on to the caller. The write lock is taken at the start, so
    // another program holding the database is met there, after the busy wait, and not halfway through.
    void transaction(const std::function<void()> &work);

    // How long a statement waits for another program's lock before it fails as Locked.
    static constexpr int kBusyTimeoutMs = 1000;

private:
    explicit Database(const QString &path);
    // ReadOnlyOwnIndex reads a log left beside the file without writing the engine's shared-memory index.
    enum class Mode { Create, ReadWrite, ReadOnly, ReadOnlyOwnIndex, Immutable, Memory };
    void open(Mode mode);
    void close();
    DbError engineError(const QSqlError &error) const;

    QString m_path;
    QString m_connection;
    bool m_readOnly = false;
    ReadOnlyCause m_readOnlyCause = ReadOnlyCause::None;
};

} // namespace mirevo
