/*
 * Builds the SQL that lists exams and counts their questions, leaving out the IDs in the unused
 * table. examList and questionsInUse must keep the same filter, or the two counts would disagree.
 */
#include "core/bank/examlist.h"

#include "core/bank/examname.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QSqlQuery>

namespace mirevo {

QString examLabel(const QString &name, int questions)
{
    return QStringLiteral("%1（%2問）").arg(name).arg(questions);
}

QList<ExamEntry> examList(Database &db)
{
    // The filter works before the grouping, so an exam with no question left forms no group and
    // gives no row.
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT EXAM_NAME,count(*) FROM %1 WHERE ID NOT IN (SELECT ID FROM %2) "
                                                   "GROUP BY EXAM_NAME ORDER BY %3")
                                        .arg(schema::kQuestionTable, schema::kUnusedTable, examOrder())));
    QList<ExamEntry> list;
    while (q.next()) {
        const QString name = q.value(0).toString();
        list.append({name, q.value(1).toInt(), isPastPaper(name)});
    }
    return list;
}

QString questionsInUse(const QString &exam)
{
    // exam is pasted in as SQL, not bound as a value. The alias q hides an outer q, so the
    // expression must not refer to one.
    return QStringLiteral("(SELECT count(*) FROM %1 q WHERE q.EXAM_NAME=%2 AND q.ID NOT IN (SELECT ID FROM %3))")
        .arg(schema::kQuestionTable, exam, schema::kUnusedTable);
}

} // namespace mirevo
