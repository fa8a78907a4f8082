/*
 * Turns a filter into one SQL query over the question table and returns a light row for each
 * match. Conditions are collected as text first, the values are bound to the same names
 * afterwards, and the result columns are then read by position, so these three steps must change
 * together.
 */
#include "core/editor/banklist.h"

#include "core/bank/examname.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QSqlQuery>

namespace mirevo::editor {

QList<BankRow> bankRows(Database &db, const BankFilter &filter)
{
    using namespace schema;
    // The constant condition keeps the WHERE clause valid with no filter: an empty filter gives
    // "WHERE 1", a category alone "WHERE 1 AND q.category_number=:category".
    QStringList where{QStringLiteral("1")};
    if (!filter.exam.isEmpty())
        where << QStringLiteral("q.EXAM_NAME=:exam");
    if (filter.categoryNumber > 0)
        where << QStringLiteral("q.category_number=:category");
    if (!filter.text.isEmpty()) {
        // instr looks for the text literally, so % and _ are no wildcards, and it tells upper from
        // lower case. The brackets keep the OR group whole beside the other AND conditions.
        QStringList any;
        for (const char *column : {"QUEST_STATE", "ANSWER", "EXPLAIN_STATE", "POINT", "KEYWORD", "SOURCE"})
            any << QStringLiteral("instr(q.%1,:text)>0").arg(QLatin1String(column));
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    Statement statement(QStringLiteral("SELECT q.ID,q.EXAM_NAME,q.NUMBER,q.category_number,q.CATEGORY,q.KEYWORD,"
                                       "coalesce(c.answers,0),u.ID IS NOT NULL,e.ID IS NOT NULL,"
                                       "m.ID IS NOT NULL AND m.%6<>'' "
                                       "FROM %1 q LEFT JOIN question_counts c ON c.ID=q.ID LEFT JOIN %2 u ON u.ID=q.ID "
                                       "LEFT JOIN %3 e ON e.ID=q.ID LEFT JOIN %4 m ON m.ID=q.ID WHERE %5 "
                                       "ORDER BY %7,q.NUMBER,q.ID")
                            .arg(kQuestionTable, kUnusedTable, kEditedTable, kMemoTable, where.join(QStringLiteral(" AND ")),
                                 memo::kText.name(), examOrder(QStringLiteral("q.EXAM_NAME"))));
    // A value is bound under the same test that put its placeholder into the SQL.
    if (!filter.exam.isEmpty())
        statement.bind(QStringLiteral(":exam"), filter.exam);
    if (filter.categoryNumber > 0)
        statement.bind(QStringLiteral(":category"), filter.categoryNumber);
    if (!filter.text.isEmpty())
        statement.bind(QStringLiteral(":text"), filter.text);
    QSqlQuery q = db.exec(statement);
    QList<BankRow> rows;
    while (q.next()) {
        BankRow r;
        r.id = q.value(0).toLongLong();
        r.exam = q.value(1).toString();
        r.number = q.value(2).toInt();
        r.categoryNumber = q.value(3).toInt();
        r.category = q.value(4).toString();
        r.keyword = q.value(5).toString();
        r.answers = q.value(6).toLongLong();
        r.unused = q.value(7).toBool();
        r.edited = q.value(8).toBool();
        r.hasMemo = q.value(9).toBool();
        rows << r;
    }
    return rows;
}

} // namespace mirevo::editor
