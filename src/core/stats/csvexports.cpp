/*
 * Writes two kinds of CSV file, one straight from the answer table and one from a list already in
 * memory. Each export hands the writer a fixed header and a callback that supplies one row per
 * call, until it returns false to end the file.
 */
#include "core/stats/csvexports.h"

#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"

namespace mirevo::stats {

// Names and values are matched by position alone, so this text must change together with
// schema::answerFields().
const QString kAnswerHistoryHeader =
    QStringLiteral("試験,問題,中分類,中分類番号,大分類,キーワード,解答,判定,解答日時,ID,正解0不正解1,解答日,解答時間");
const QString kKeyPointHeader = QStringLiteral("No.,大分類,中分類,キーワード,ID,試験名,ポイント");

namespace {
// A field's text as a grid shows it: numbers in decimal, texts as stored, null as nothing.
QString plain(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}
} // namespace

bool exportAnswerHistory(Database &db, const QString &path, const CsvProgress &progress)
{
    // This list also builds the SELECT, so an index found in it is the column number in the query.
    const QStringList fields = schema::answerFields();
    const int dateTime = int(fields.indexOf(QStringLiteral("DATE_TIME")));
    const int studyDate = int(fields.indexOf(QStringLiteral("study_date")));
    const int ansTime = int(fields.indexOf(QStringLiteral("ans_time")));
    // Forward only, one row at a time: a history of any length costs the same memory.
    QSqlQuery query = db.exec(Statement(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                            .arg(fields.join(u','), schema::kAnswerTable)));
    return csv::writeCsv(
        path, kAnswerHistoryHeader,
        [&](QStringList &values) {
            if (!query.next())
                return false;
            for (int i = 0; i < fields.size(); ++i) {
                const QVariant value = query.value(i);
                if (i == dateTime)
                    values << timetext::regionalDateTime(value.toString());
                else if (i == studyDate)
                    values << timetext::showDate(value.toString());
                else if (i == ansTime)
                    values << timetext::regionalTime(value.toString());
                else
                    values << plain(value);
            }
            return true;
        },
        progress);
}

bool exportKeyPoints(const Dataset &points, const QString &path, const CsvProgress &progress)
{
    const int count = points.recordCount();
    QList<int> columns;
    // The order here is the order of kKeyPointHeader: category_number falls under "No.", POINT
    // under the last name.
    for (const char *name : {"category_number", "category_main", "CATEGORY", "KEYWORD", "ID", "EXAM_NAME", "POINT"}) {
        const int column = points.columnIndex(QString::fromLatin1(name));
        // Thrown before the writer is called, so a missing field leaves an existing target file
        // untouched.
        if (column < 0 && count > 0) // a closed list has no columns, and nothing to write but the header
            throw DbError(QStringLiteral("%1: フィールド '%2' が見つかりません").arg(points.objectName(), name));
        // May be -1 for an empty list; the row check in the callback returns before such a column
        // is read.
        columns << column;
    }
    // Captured by reference, so it keeps its place between calls; with count 2 the third call ends
    // the file.
    int row = 0;
    return csv::writeCsv(
        path, kKeyPointHeader,
        [&](QStringList &values) {
            if (row >= count)
                return false;
            for (const int column : columns)
                values << plain(points.value(row, column));
            ++row;
            return true;
        },
        progress);
}

} // namespace mirevo::stats
