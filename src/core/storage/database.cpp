#include "core/storage/database.h"

#include "core/storage/diskspace.h"
#include "core/storage/engine.h"
#include "core/storage/schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace mirevo {

namespace {

QString errorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    else if (!error.driverText().isEmpty() && error.driverText() != text)
        text = error.driverText() + QStringLiteral(": ") + text;
    return text.isEmpty() ? QStringLiteral("データベースエラー") : text;
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("mirevo-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DbError::DbError(const QString &text, DbFault fault, const QString &path)
    : std::runtime_error(text.toStdString()), m_text(text), m_fault(fault), m_path(path)
{
}

DbFault classifyEngineError(int sqliteCode, const QString &engineText, bool diskNearlyFull)
{
    const QString text = engineText.toLower();
    if (diskNearlyFull && ((sqliteCode & 0xff) == 10 /* SQLITE_IOERR */ || text.contains(QLatin1String("disk i/o error"))))
        return DbFault::DiskFull;
    // The primary result code is the low byte of an extended one.
    switch (sqliteCode & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return DbFault::Locked;
    case 8:  // SQLITE_READONLY
        return DbFault::ReadOnly;
    case 11: // SQLITE_CORRUPT
        return DbFault::Damaged;
    case 13: // SQLITE_FULL
        return DbFault::DiskFull;
    case 14: // SQLITE_CANTOPEN
        return DbFault::CannotOpen;
    case 26: // SQLITE_NOTADB
        return DbFault::NotDatabase;
    case 0:
        break;
    default:
        return DbFault::Other;
    }
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("table is locked")))
        return DbFault::Locked;
    if (text.contains(QLatin1String("readonly database")))
        return DbFault::ReadOnly;
    if (text.contains(QLatin1String("database disk image is malformed")))
        return DbFault::Damaged;
    if (text.contains(QLatin1String("database or disk is full")))
        return DbFault::DiskFull;
    if (text.contains(QLatin1String("file is not a database")))
        return DbFault::NotDatabase;
    if (text.contains(QLatin1String("unable to open database file")))
        return DbFault::CannotOpen;
    return DbFault::Other;
}

namespace {

// Write-protected as the learner sees it: by the permission bits too, since a process with every right
// (an administrator's) could still write a file that was marked read-only on purpose.
bool writable(const QFileInfo &info)
{
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWrite);
}

} // namespace

Database::Database(const QString &path) : m_path(path), m_connection(nextConnectionName()) {}

Database::~Database()
{
    close();
}

void Database::close()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

namespace {

// A file the engine may open: there, a file, and starting with SQLite's header.
void checkFile(const QString &path, const QFileInfo &info)
{
    if (!info.exists())
        throw DbError(QStringLiteral("データベースファイルが見つかりません: %1").arg(path), DbFault::Missing, path);
    if (!info.isFile())
        throw DbError(QStringLiteral("ファイルではなくフォルダです: %1").arg(path), DbFault::CannotOpen, path);
    {
        // An SQLite file starts with its 16-byte magic text and a 100-byte header. Anything else (an empty
        // file, other bytes) is refused before the engine sees it: the engine would take an empty file for
        // a new database and write into it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(file.errorString(), DbFault::CannotOpen, path);
        const QByteArray header = file.read(100);
        if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
            throw DbError(QStringLiteral("SQLite のデータベースファイルではありません: %1").arg(path),
                          DbFault::NotDatabase, path);
    }
}

bool logLeftBeside(const QString &path)
{
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

} // namespace

std::unique_ptr<Database> Database::openExisting(const QString &path,
                                                 const std::function<void(int done, int total)> &progress)
{
    const QFileInfo info(path);
    checkFile(path, info);

    std::unique_ptr<Database> db(new Database(path));
    if (!writable(info) || !writable(QFileInfo(info.absolutePath())))
        db->m_readOnlyCause = ReadOnlyCause::WriteProtected;
    else if (!diskspace::roomToWrite(path))
        db->m_readOnlyCause = ReadOnlyCause::DiskFull;
    db->m_readOnly = db->m_readOnlyCause != ReadOnlyCause::None;
    if (!db->m_readOnly) {
        db->open(Mode::ReadWrite);
        schema::verify(*db);
        db->exec(Statement("PRAGMA journal_mode=WAL"));
        // A committed answer must survive a crash or a power loss.
        db->exec(Statement("PRAGMA synchronous=FULL"));
        schema::upgrade(*db, progress);
        return db;
    }

    // Without a write-ahead log left by a crash the file alone is the database, and it is read as a file
    // that cannot change: the engine then adds no files of its own beside it. A log that is there is read
    // too, through the engine's shared-memory file, when the folder lets it be made.
    // On a full disk the index is kept in memory: writing into a mapped page the disk cannot hold would
    // end the program.
    const bool logLeft = logLeftBeside(path);
    const Mode withLog = db->m_readOnlyCause == ReadOnlyCause::DiskFull ? Mode::ReadOnlyOwnIndex : Mode::ReadOnly;
    db->open(logLeft ? withLog : Mode::Immutable);
    try {
        schema::verify(*db);
    } catch (const DbError &error) {
        if (!logLeft || error.fault() != DbFault::CannotOpen)
            throw;
        db->close();
        db->open(Mode::Immutable);
        schema::verify(*db);
    }
    if (schema::needsUpgrade(*db))
        throw DbError(QStringLiteral("古い版のデータベースを新しい版にできません (書き込めないため): %1").arg(path),
                      DbFault::ReadOnly, path);
    return db;
}

std::unique_ptr<Database> Database::openReader(const QString &path)
{
    std::unique_ptr<Database> db(new Database(path));
    db->m_readOnly = true;
    db->m_readOnlyCause = ReadOnlyCause::Reader;
    db->open(Mode::ReadOnly);
    return db;
}

std::unique_ptr<Database> Database::openForReading(const QString &path)
{
    checkFile(path, QFileInfo(path));
    std::unique_ptr<Database> db(new Database(path));
    db->m_readOnly = true;
    db->open(logLeftBeside(path) ? Mode::ReadOnly : Mode::Immutable);
    schema::verify(*db);
    return db;
}

std::unique_ptr<Database> Database::openUntrusted(const QString &path)
{
    checkFile(path, QFileInfo(path));
    std::unique_ptr<Database> db(new Database(path));
    db->m_readOnly = true;
    db->m_readOnlyCause = ReadOnlyCause::Reader;
    db->open(logLeftBeside(path) ? Mode::ReadOnly : Mode::Immutable);
    if (!engine::distrustSchema(db->handle()))
        throw DbError(QStringLiteral("SQLite の安全設定 (defensive, trusted_schema) を有効にできません"), DbFault::Other, path);
    // Asked of the connection as well: the setting must hold whatever the driver hands out.
    db->exec(Statement("PRAGMA trusted_schema=OFF"));
    db->exec(Statement("PRAGMA query_only=ON"));
    return db;
}

std::unique_ptr<Database> Database::openInMemory()
{
    std::unique_ptr<Database> db(new Database(QStringLiteral(":memory:")));
    db->open(Mode::Memory);
    return db;
}

QString Database::readOnlyUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
        + (logLeftBeside(path) ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1"));
}

std::unique_ptr<Database> Database::createNew(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("ファイルが既に存在します: %1").arg(path), DbFault::Other, path);
    std::unique_ptr<Database> db(new Database(path));
    db->open(Mode::Create);
    db->exec(Statement("PRAGMA journal_mode=WAL"));
    db->exec(Statement("PRAGMA synchronous=FULL"));
    schema::create(*db);
    return db;
}

void Database::open(Mode mode)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        throw DbError(QStringLiteral("SQLite ドライバーを読み込めません (QSQLITE)"));
    // Another program holding the database is waited for briefly, never long enough to freeze the window.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    // Always through a URI, so that the connection also reads the URIs of files it attaches. The driver
    // creates a missing file by default; "mode=rw" opens an existing file only, so a database that vanished
    // after the caller's check is not replaced by an empty one.
    static const char *const query[] = {"?mode=rwc", "?mode=rw", "?mode=ro", "?mode=ro&readonly_shm=1",
                                        "?mode=ro&immutable=1"};
    options += QStringLiteral(";QSQLITE_OPEN_URI");
    if (mode == Mode::Memory)
        db.setDatabaseName(QStringLiteral("file::memory:"));
    else
        db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QString::fromLatin1(query[int(mode)]));
    db.setConnectOptions(options);
    if (!db.open())
        throw engineError(db.lastError());
}

DbError Database::engineError(const QSqlError &error) const
{
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    const QString text = errorText(error);
    DbFault fault = classifyEngineError(known ? code : 0, text);
    // The free space is asked only when the engine's own code does not tell.
    if (fault == DbFault::Other && diskspace::looksFull(m_path))
        fault = classifyEngineError(known ? code : 0, text, true);
    return DbError(text, fault, m_path);
}

void Database::checkpoint()
{
    if (m_readOnly)
        return;
    // A busy log is reported in the result row, not as an error: it stays for the next checkpoint.
    exec(Statement("PRAGMA wal_checkpoint(TRUNCATE)"));
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::exec(const Statement &statement) const
{
    QSqlQuery query(handle());
    query.setForwardOnly(true);
    if (!query.prepare(statement.sql))
        throw engineError(query.lastError());
    for (const auto &[name, value] : statement.binds)
        query.bindValue(name.startsWith(u':') ? name : u':' + name, value);
    if (!query.exec())
        throw engineError(query.lastError());
    return query;
}

QVariant Database::scalar(const Statement &statement) const
{
    QSqlQuery query = exec(statement);
    return query.next() ? query.value(0) : QVariant();
}

void Database::transaction(const std::function<void()> &work)
{
    // Through statements rather than the driver's transaction calls, which drop the engine's result code.
    exec(Statement("BEGIN IMMEDIATE"));
    auto rollback = [this] {
        try {
            exec(Statement("ROLLBACK"));
        } catch (const DbError &) {
            // The engine may have rolled back already (a full disk does); nothing is left to undo.
        }
    };
    try {
        work();
        exec(Statement("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace mirevo
