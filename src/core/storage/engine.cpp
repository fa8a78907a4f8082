/*
 * Borrows the SQLite handle behind a Qt connection to set two per-connection options, then checks
 * the values reported back.
 */
#include "core/storage/engine.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace mirevo::engine {

bool distrustSchema(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    // The cast below is valid only for this exact handle type.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db)
        return false;
    // Both start at the unwanted value, so an option never reported back counts as failure.
    int defensive = 0;
    int trusted = 1;
    return sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK
        && sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK && defensive == 1
        && trusted == 0;
}

} // namespace mirevo::engine
