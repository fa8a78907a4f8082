#include "core/storage/database.h"

#include "core/storage/schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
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

DbError::DbError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

Database::Database(const QString &path) : m_path(path), m_connection(nextConnectionName()) {}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::unique_ptr<Database> Database::openExisting(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(QStringLiteral("データベースファイルが見つかりません: %1").arg(path));
    if (!info.isFile() || !info.isReadable())
        throw DbError(QStringLiteral("データベースファイルを読み込めません: %1").arg(path));
    std::unique_ptr<Database> db(new Database(path));
    db->open(false);
    schema::verify(*db);
    schema::upgrade(*db);
    return db;
}

std::unique_ptr<Database> Database::createNew(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("ファイルが既に存在します: %1").arg(path));
    std::unique_ptr<Database> db(new Database(path));
    db->open(true);
    schema::create(*db);
    return db;
}

void Database::open(bool mayCreate)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        throw DbError(QStringLiteral("SQLite ドライバーを読み込めません (QSQLITE)"));
    if (mayCreate) {
        db.setDatabaseName(m_path);
    } else {
        // The driver creates a missing file by default; "mode=rw" opens an existing file only, so a
        // database that vanished after the caller's check is not replaced by an empty one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
    }
    if (!db.open())
        throw DbError(errorText(db.lastError()));
    // Reading the journal mode is also the first read of the file: a foreign file fails here with the
    // engine's "file is not a database".
    exec(Statement("PRAGMA journal_mode=WAL"));
    // A committed answer must survive a crash or a power loss.
    exec(Statement("PRAGMA synchronous=FULL"));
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
        throw DbError(errorText(query.lastError()));
    for (const auto &[name, value] : statement.binds)
        query.bindValue(name.startsWith(u':') ? name : u':' + name, value);
    if (!query.exec())
        throw DbError(errorText(query.lastError()));
    return query;
}

QVariant Database::scalar(const Statement &statement) const
{
    QSqlQuery query = exec(statement);
    return query.next() ? query.value(0) : QVariant();
}

void Database::transaction(const std::function<void()> &work)
{
    QSqlDatabase db = handle();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        throw DbError(text);
    }
}

} // namespace mirevo
