/*
 * Keeps one text per question ID with the time of its last edit, and brings newer texts over from
 * an attached database. The edit time decides a merge, so store() moves it only when the text
 * really changes. countIncoming() and mergeFrom() share the query built by incoming(), so the
 * number announced and the rows written follow one rule. Both ask hasMemos() first, because a
 * query naming a missing table fails.
 */
#include "core/memo/memo.h"

#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"

namespace mirevo::memo {

using schema::kMemoTable;
using schema::kQuestionTable;

QString text(Database &db, qint64 id)
{
    return db.scalar(Statement(QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id").arg(schema::memo::kText.name(), kMemoTable))
                         .bind(QStringLiteral(":id"), id))
        .toString();
}

void store(Database &db, qint64 id, const QString &newText, const QDateTime &now)
{
    // An emptied memo is an empty text, never null: Qt binds a null string as NULL.
    const QString cut = newText.isNull() ? QStringLiteral("") : newText.left(kMaxLength);
    db.transaction([&] {
        const QVariant old = db.scalar(Statement(QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id").arg(schema::memo::kText.name(), kMemoTable))
                                           .bind(QStringLiteral(":id"), id));
        // No row, a NULL and an empty text count as the same here: emptying a question without a
        // memo adds no row, while emptying "abc" writes '' with a new time. Returning early leaves
        // the old edit time, so saving without a change cannot beat a real edit in a merge.
        if ((old.isValid() && !old.isNull() && old.toString() == cut) || ((!old.isValid() || old.isNull()) && cut.isEmpty()))
            return;
        db.exec(Statement(QStringLiteral("INSERT INTO %1 (ID,%2,%3) VALUES (:id,:text,:at) "
                                         "ON CONFLICT(ID) DO UPDATE SET %2=excluded.%2,%3=excluded.%3")
                              .arg(kMemoTable, schema::memo::kText.name(), schema::memo::kEditedAt.name()))
                    .bind(QStringLiteral(":id"), id)
                    .bind(QStringLiteral(":text"), cut)
                    .bind(QStringLiteral(":at"), timetext::storeDateTime(now)));
    });
}

namespace {

bool hasMemos(Database &db, const QString &other)
{
    return db.scalar(Statement(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=:name")
                                   .arg(other))
                         .bind(QStringLiteral(":name"), kMemoTable))
               .toInt()
        > 0;
}

// The memos of `other` that win over main's: only memos of questions this bank holds, with a text and an
// edit time of the stored form, edited later than main's memo of the same question.
QString incoming(const QString &other)
{
    const QString text = schema::memo::kText.name();
    const QString at = schema::memo::kEditedAt.name();
    // The year-first form sorts as text in time order, so >= compares times. A NULL time in main
    // makes the comparison NULL, and then the other memo comes in.
    return QStringLiteral("FROM %4.%1 o JOIN main.%5 q ON q.ID=o.ID "
                          "WHERE typeof(o.ID)='integer' AND typeof(o.%2)='text' AND typeof(o.%3)='text' "
                          "AND o.%3 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
                          "AND NOT EXISTS (SELECT 1 FROM main.%1 m WHERE m.ID=o.ID AND m.%3>=o.%3)")
        .arg(kMemoTable, text, at, other, kQuestionTable);
}

} // namespace

qint64 countIncoming(Database &db, const QString &other)
{
    if (!hasMemos(db, other))
        return 0;
    return db.scalar(Statement(QStringLiteral("SELECT count(*) ") + incoming(other))).toLongLong();
}

qint64 mergeFrom(Database &db, const QString &other)
{
    if (!hasMemos(db, other))
        return 0;
    const QString text = schema::memo::kText.name();
    const QString at = schema::memo::kEditedAt.name();
    // The WHERE inside incoming() is also needed by the grammar: without one, SQLite can take the
    // ON of ON CONFLICT for a join condition.
    return db.exec(Statement(QStringLiteral("INSERT INTO main.%1 (ID,%2,%3) SELECT o.ID,substr(o.%2,1,:max),o.%3 %4 "
                                            "ON CONFLICT(ID) DO UPDATE SET %2=excluded.%2,%3=excluded.%3")
                                 .arg(kMemoTable, text, at, incoming(other)))
                       .bind(QStringLiteral(":max"), kMaxLength))
        .numRowsAffected();
}

} // namespace mirevo::memo
