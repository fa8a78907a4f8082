/*
 * Decides whether OTHER may be merged, in two stages that end in a Refused when something does not
 * fit. checkShape works on a connection of its own: it compares OTHER's schema with one built in
 * memory for the same version, then has the engine check the pages. checkIncoming runs later on
 * TARGET's connection and judges the values of the rows about to come in, reading the columns by
 * name, so it relies on the shape having been accepted first. Engine errors met in checkShape
 * become refusals through refusalFor; those of checkIncoming's query reach its caller as DbError.
 */
#include "core/merge/othercheck.h"

#include "core/storage/answerorder.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/answer/marks.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSqlQuery>

namespace mirevo::merge {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One object of a file's schema as the comparison sees it.
struct SchemaObject
{
    QString type; // table, index, trigger, view
    QString name;
    QString sql;           // the creating statement, spaces collapsed and in lower case; empty for an automatic index
    QStringList columns;   // a table's columns: name, declared type, not null, default, key, hidden
    bool withoutRowid = false;
};

// By lower-case name: SQLite's names are case-insensitive.
using Shape = QMap<QString, SchemaObject>;

// Line breaks and runs of spaces become one space, but a space is neither added nor removed
// altogether: "T (a)" and "T(a)" still differ after this. A null statement gives an empty text.
QString normalised(const QString &sql)
{
    return sql.simplified().toLower();
}

QString typeWord(const QString &type)
{
    if (type == u"table")
        return QStringLiteral("表");
    if (type == u"index")
        return QStringLiteral("索引");
    if (type == u"trigger")
        return QStringLiteral("トリガー");
    if (type == u"view")
        return QStringLiteral("ビュー");
    return type;
}

// The statistics tables ANALYZE makes, which an engine built with other options may add.
bool analyzeTable(const QString &name)
{
    // Expects the name in lower case, as the keys of a Shape are; it matches sqlite_stat1 and
    // sqlite_stat4 alike.
    return name.startsWith(QLatin1String("sqlite_stat"));
}

// Reads the schema only: sqlite_schema rows and the pragmas that describe tables. Never a row of a table.
Shape readShape(Database &db)
{
    Shape shape;
    QSqlQuery objects = db.exec(Statement("SELECT type,name,sql FROM sqlite_schema"));
    while (objects.next()) {
        SchemaObject o;
        o.type = objects.value(0).toString();
        o.name = objects.value(1).toString();
        o.sql = normalised(objects.value(2).toString());
        // The key is lower case for lookups, while the object keeps the file's own spelling for
        // the messages. The columns stay empty here; readColumns fills them.
        shape.insert(o.name.toLower(), o);
    }
    objects.finish();
    QSqlQuery tables = db.exec(Statement("SELECT name,wr FROM pragma_table_list WHERE schema='main' AND type='table'"));
    while (tables.next()) {
        // The list also names SQLite's own schema table, which has no row in sqlite_schema, so a
        // name without an entry is normal and is passed over.
        const auto it = shape.find(tables.value(0).toString().toLower());
        if (it != shape.end())
            it->withoutRowid = tables.value(1).toInt() != 0;
    }
    return shape;
}

void readColumns(Database &db, SchemaObject &table)
{
    QSqlQuery q = db.exec(Statement("SELECT name,type,\"notnull\",dflt_value,pk,hidden FROM pragma_table_xinfo(:t)")
                              .bind(QStringLiteral(":t"), table.name));
    while (q.next())
        table.columns << QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(q.value(0).toString().toLower(), q.value(1).toString().toUpper(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
}

// The shape of a file of this version as the program's own steps make it; built once per version.
Shape expectedShape(int version)
{
    static QMutex mutex;
    static QHash<int, Shape> made;
    // Held while the shape is built, not just for the lookup, so two threads asking for the same
    // version build it once. If building throws, nothing has been stored and the next call tries
    // again.
    const QMutexLocker lock(&mutex);
    if (const auto it = made.constFind(version); it != made.cend())
        return *it;
    auto db = Database::openInMemory();
    schema::createAt(*db, version);
    Shape shape = readShape(*db);
    for (SchemaObject &o : shape)
        if (o.type == u"table")
            readColumns(*db, o);
    made.insert(version, shape);
    return shape;
}

Refused notMirevo(const QString &path, const QString &why)
{
    return Refused(Refusal::NotMirevo,
                   QStringLiteral("「%1」は Mirevo の学習データ (qbpm.db) ではないため、取り込めません (%2)。"
                                  "別のPCの qbpm.db をコピーして選んでください。")
                       .arg(shown(path), why),
                   path);
}

// The first column that differs, as the learner's detail names it.
QString columnDifference(const SchemaObject &mine, const SchemaObject &theirs)
{
    // This first pass compares names only. A column that is known but has another type or default
    // gets through it and is reported by the second pass.
    for (const QString &column : theirs.columns) {
        const QString name = column.section(u' ', 0, 0);
        // The last word is the hidden flag: 0 for an ordinary column, other values for hidden or
        // generated ones.
        if (column.section(u' ', -1) != u"0")
            return QStringLiteral("表 %1 の列 %2 は生成列か隠し列です").arg(theirs.name, name);
        bool known = false;
        for (const QString &expected : mine.columns)
            known = known || expected.section(u' ', 0, 0) == name;
        if (!known)
            return QStringLiteral("表 %1 に Mirevo にない列 %2 があります").arg(theirs.name, name);
    }
    // Here the whole description must match, so a column that is absent from theirs gets the same
    // message as one defined differently. The order of the columns is not looked at; compare does
    // that.
    for (const QString &expected : mine.columns)
        if (!theirs.columns.contains(expected))
            return QStringLiteral("表 %1 の列 %2 が Mirevo の定義と違います").arg(theirs.name, expected.section(u' ', 0, 0));
    return {};
}

// Walks OTHER's objects and looks each one up in the expected shape, so an object Mirevo does not
// have is refused by name. Tables that OTHER lacks cannot show up in that walk, which is why a
// second loop goes through the expected ones.
void compare(Database &other, const Shape &expected, const QString &path)
{
    Shape theirs = readShape(other);
    for (auto it = theirs.begin(); it != theirs.end(); ++it) {
        SchemaObject &o = *it;
        const auto mine = expected.constFind(it.key());
        const bool statistics = o.type == u"table" && analyzeTable(it.key());
        // After this test mine may still be the end iterator, but only for a statistics table.
        // That branch therefore has to leave the loop before anything dereferences mine.
        if (!statistics && (mine == expected.cend() || mine->type != o.type))
            throw notMirevo(path, QStringLiteral("%1 %2 は Mirevo のものではありません").arg(typeWord(o.type), o.name));
        // Looks at OTHER alone, not at the expected shape. If a Mirevo table were ever made
        // WITHOUT ROWID, every file holding it would be refused here.
        if (o.withoutRowid)
            throw notMirevo(path, QStringLiteral("表 %1 は WITHOUT ROWID の表です").arg(o.name));
        if (o.type == u"table") {
            readColumns(other, o);
            if (statistics) {
                // A statistics table has no counterpart to compare with. Compared with itself, its
                // names and descriptions match, so only the test for hidden or generated columns
                // can report something.
                if (!columnDifference(o, o).isEmpty())
                    throw notMirevo(path, columnDifference(o, o));
                continue;
            }
            const QString difference = columnDifference(*mine, o);
            // Columns a, b against b, a give no single differing column, yet the lists are
            // unequal; that case gets the message about the order.
            if (!difference.isEmpty() || mine->columns != o.columns)
                throw notMirevo(path, difference.isEmpty() ? QStringLiteral("表 %1 の列の並びが違います").arg(o.name) : difference);
        }
        // An automatic index has no statement on either side, so two empty texts compare equal.
        if (!statistics && o.sql != mine->sql)
            throw notMirevo(path, QStringLiteral("%1 %2 の定義が Mirevo のものと違います").arg(typeWord(o.type), o.name));
    }
    // Every table must be there; an index a file lacks only makes the merge slower.
    for (const SchemaObject &o : expected)
        if (o.type == u"table" && !analyzeTable(o.name.toLower()) && !theirs.contains(o.name.toLower()))
            throw notMirevo(path, QStringLiteral("表 %1 がありません").arg(o.name));
}

} // namespace

Refused refusalFor(const DbError &error, const QString &path)
{
    const QString file = shown(path);
    QString line;
    // Stays Missing for a file that was not found and for the faults that reach default, such as a
    // file that cannot be opened; the other cases replace it.
    Refusal reason = Refusal::Missing;
    switch (error.fault()) {
    case DbFault::Missing:
        line = QStringLiteral("取り込むファイル「%1」が見つかりません。ファイルの場所を確かめてください。").arg(file);
        break;
    case DbFault::NotDatabase:
    case DbFault::Foreign:
        reason = Refusal::NotMirevo;
        line = QStringLiteral("「%1」は Mirevo の学習データ (qbpm.db) ではないため、取り込めません。"
                              "別のPCの qbpm.db をコピーして選んでください。")
                   .arg(file);
        break;
    case DbFault::Damaged:
        reason = Refusal::Damaged;
        line = QStringLiteral("「%1」は壊れているため、取り込めません。別のPCからもう一度コピーするか、"
                              "そのPCの backups フォルダにあるバックアップを選んでください。")
                   .arg(file);
        break;
    case DbFault::Newer:
        reason = Refusal::Newer;
        line = QStringLiteral("「%1」は新しい版の Mirevo で作られているため、取り込めません。"
                              "このPCの Mirevo を新しい版にしてから取り込んでください。")
                   .arg(file);
        break;
    default:
        line = QStringLiteral("取り込むファイル「%1」を開けません。ファイルとフォルダの場所と権限を確かめてください。").arg(file);
        break;
    }
    // The learner's sentence is the first line and the engine's own text follows on the second,
    // the layout Refused promises.
    return Refused(reason, line + u'\n' + error.text(), path);
}

void checkShape(const QString &otherPath)
{
    try {
        auto other = Database::openUntrusted(otherPath);
        const int version = other->scalar(Statement("PRAGMA user_version")).toInt();
        // Must come before expectedShape, which can only build versions this program knows.
        if (version > schema::kVersion)
            throw DbError(QStringLiteral("このデータベースは新しい版のMirevoで作られています (版 %1)").arg(version),
                          DbFault::Newer, otherPath);
        // A file whose user_version was never set reads 0 and is compared with the shape of
        // version 1.
        compare(*other, expectedShape(std::max(version, 1)), otherPath);
        // Only now, with nothing in the schema left to run, are the pages read.
        const QString check = other->scalar(Statement("PRAGMA quick_check(1)")).toString();
        // The argument 1 stops the check at its first finding, so the result is either "ok" or the
        // one text that becomes the detail.
        if (check != QLatin1String("ok"))
            throw DbError(check, DbFault::Damaged, otherPath);
    } catch (const DbError &error) {
        // Only engine errors are translated. A Refused thrown by compare is not a DbError and
        // passes through with its own text.
        throw refusalFor(error, otherPath);
    }
}

namespace {

// The history's stored forms, as GLOB patterns, and a real date or moment: through a day number and back
// gives the same text only for one (date() alone lets 02-30 pass).
const QString kDateTimeShape = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]");
const QString kDateShape = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]");
// Minutes and seconds stop at 59 but hours do not stop at 23: "99:59:59" matches, "00:60:00" does
// not.
const QString kTimeShape = QStringLiteral("[0-9][0-9]:[0-5][0-9]:[0-5][0-9]");

// Gives an SQL condition that is true for a bad value. "2024-02-30 10:00:00" fits the pattern but
// comes back as "2024-03-01 10:00:00", so it is bad; month 13 gives NULL, which IS NOT also counts
// as different. The typeof test makes NULL bad. The text is a bare chain of ORs, so a caller that
// combines it with AND must put it in parentheses.
QString badDateTime(const QString &column)
{
    return QStringLiteral("typeof(%1)<>'text' OR %1 NOT GLOB '%2' OR datetime(julianday(%1)) IS NOT %1").arg(column, kDateTimeShape);
}

QString badDate(const QString &column)
{
    return QStringLiteral("typeof(%1)<>'text' OR %1 NOT GLOB '%2' OR date(julianday(%1)) IS NOT %1").arg(column, kDateShape);
}

// Unlike the two date conditions, this one accepts NULL and the empty text: a time may be left
// out.
QString badTime(const QString &column)
{
    return QStringLiteral("%1 IS NOT NULL AND %1<>'' AND (typeof(%1)<>'text' OR %1 NOT GLOB '%2')").arg(column, kTimeShape);
}

// What is wrong with a row, in the learner's words, by the fault's code.
QString faultText(const QString &code)
{
    // The keys are the codes that the CASE expressions in checkIncoming give; a new code there
    // needs its text here, or the learner sees the bare code.
    static const QHash<QString, QString> texts{
        {QStringLiteral("id"), QStringLiteral("問題の ID がありません")},
        {QStringLiteral("question"), QStringLiteral("問題集にない問題の ID です")},
        {QStringLiteral("datetime"), QStringLiteral("解答日時が「2024-05-01 13:45:10」の形ではありません")},
        {QStringLiteral("future"), QStringLiteral("解答日時がこのPCの時計より1日以上先です")},
        {QStringLiteral("studydate"), QStringLiteral("学習日が解答日時の日付と違います")},
        {QStringLiteral("letter"), QStringLiteral("解答がア～エのどれでもありません")},
        {QStringLiteral("mark"), QStringLiteral("正誤が問題集の正解と合いません")},
        {QStringLiteral("anstime"), QStringLiteral("解答時間が「00:01:29」の形ではありません")},
        {QStringLiteral("start"), QStringLiteral("起動日時が「2024-05-01 13:45:10」の形ではありません")},
        {QStringLiteral("startfuture"), QStringLiteral("起動日時がこのPCの時計より1日以上先です")},
        {QStringLiteral("end"), QStringLiteral("終了日時が正しくありません")},
        {QStringLiteral("runday"), QStringLiteral("学習日が正しくありません")},
        {QStringLiteral("runtime"), QStringLiteral("学習時間が正しくありません")},
        {QStringLiteral("ckmark"), QStringLiteral("チェックマークが ◆ でも空白でもありません")},
    };
    return texts.value(code, code);
}

} // namespace

// Before the call, temp.merge_new must hold the answers to append and temp.merge_newest the
// questions whose marks are taken over, and OTHER must be attached under otherName. newRuns is the
// rest of a SELECT from its FROM on, with OTHER's run log under the alias o. Both strings are put
// into the SQL as text, since a schema name or a clause cannot be bound.
void checkIncoming(Database &target, const QString &otherName, const QString &otherPath, const QDateTime &now,
                   const QString &newRuns)
{
    // With the clock at 2024-05-01 13:00:00, an answer at 13:00:00 the next day passes and one a
    // second later is refused. The texts compare in time order only because of their fixed form,
    // so the form is tested before the future. The unknown question is caught before the mark
    // test, which needs CORRECT: if イ is correct and the answer is ア, MIS must be 1 and HANTEI the
    // wrong mark.
    const QString latest = timetext::storeDateTime(now.addDays(1));
    // Each source of rows gives its fault code, then what tells the learner which row it is.
    const QString answers =
        QStringLiteral("SELECT CASE "
                       "WHEN n.ID IS NULL OR typeof(n.ID)<>'integer' THEN 'id' "
                       "WHEN q.ID IS NULL THEN 'question' "
                       "WHEN %1 THEN 'datetime' "
                       "WHEN n.DATE_TIME>:latest THEN 'future' "
                       "WHEN n.study_date IS NOT substr(n.DATE_TIME,1,10) THEN 'studydate' "
                       "WHEN n.ANS IS NULL OR n.ANS NOT IN (:a,:i,:u,:e) THEN 'letter' "
                       "WHEN n.MIS IS NOT (n.ANS IS NOT q.CORRECT) "
                       "OR n.HANTEI IS NOT CASE WHEN n.ANS IS q.CORRECT THEN :right ELSE :wrong END THEN 'mark' "
                       "WHEN %2 THEN 'anstime' END AS fault,"
                       "'解答履歴' AS what,n.DATE_TIME AS at,n.ID AS id "
                       "FROM temp.merge_new n LEFT JOIN main.qbpm q ON q.ID=n.ID")
            .arg(badDateTime(QStringLiteral("n.DATE_TIME")), badTime(QStringLiteral("n.ans_time")));
    // A run without an end is still open and passes. Comparing end with start as text works
    // because both forms have been tested by then. STUDY_SEC may be 0 to 86399, less than one day.
    // The NULL id keeps the four columns in line with the other sources.
    const QString runs =
        QStringLiteral("SELECT CASE "
                       "WHEN %1 THEN 'start' "
                       "WHEN o.START_DATE_TIME>:latest THEN 'startfuture' "
                       "WHEN o.END_DATE_TIME IS NOT NULL AND (%2 OR o.END_DATE_TIME<o.START_DATE_TIME) THEN 'end' "
                       "WHEN o.STUDY_DATE IS NOT NULL AND (%3) THEN 'runday' "
                       "WHEN (o.STUDY_SEC IS NOT NULL AND (typeof(o.STUDY_SEC)<>'integer' OR o.STUDY_SEC<0 "
                       "OR o.STUDY_SEC>=86400)) OR (%4) THEN 'runtime' END AS fault,"
                       "'起動履歴' AS what,o.START_DATE_TIME AS at,NULL AS id %5")
            .arg(badDateTime(QStringLiteral("o.START_DATE_TIME")), badDateTime(QStringLiteral("o.END_DATE_TIME")),
                 badDate(QStringLiteral("o.STUDY_DATE")), badTime(QStringLiteral("o.STUDY_TIME")), newRuns);
    // Looks only at the questions listed in temp.merge_newest, so an odd check mark on another
    // question of OTHER does not refuse the file.
    const QString marks = QStringLiteral("SELECT CASE WHEN o.CKMARK IS NOT NULL AND o.CKMARK NOT IN (:checked,:unchecked,'') "
                                         "THEN 'ckmark' END AS fault,'問題' AS what,NULL AS at,o.ID AS id "
                                         "FROM temp.merge_newest n JOIN %1.qbpm o ON o.ID=n.ID")
                              .arg(otherName);
    // No CASE has an ELSE, so a row without a fault gives NULL and is filtered out. UNION ALL
    // keeps equal rows apart; a plain UNION would fold two identical bad rows into one and make
    // the count too low.
    Statement bad(QStringLiteral("SELECT fault,what,at,id FROM (%1 UNION ALL %2 UNION ALL %3) WHERE fault IS NOT NULL")
                      .arg(answers, runs, marks));
    bad.bind(QStringLiteral(":latest"), latest)
        .bind(QStringLiteral(":a"), kLetters[0])
        .bind(QStringLiteral(":i"), kLetters[1])
        .bind(QStringLiteral(":u"), kLetters[2])
        .bind(QStringLiteral(":e"), kLetters[3])
        .bind(QStringLiteral(":right"), kRight)
        .bind(QStringLiteral(":wrong"), kWrong)
        .bind(QStringLiteral(":checked"), kChecked)
        .bind(QStringLiteral(":unchecked"), kUnchecked);
    // It has to be TARGET's connection: the temp tables and the attached OTHER exist only there.
    QSqlQuery q = target.exec(bad);
    qint64 count = 0;
    QString first;
    while (q.next()) {
        // The first row is described and the loop still runs to the end, because the message gives
        // the total. The query sets no order, so "first" is whichever row the engine returns
        // first.
        if (count++ == 0) {
            QStringList where{q.value(1).toString()};
            // The time is missing for a question's check mark and the ID for a run, so each is
            // added only when present, as in "解答履歴 2024-05-01 13:45:10 ID 12".
            if (!q.isNull(2))
                where << q.value(2).toString();
            if (!q.isNull(3))
                where << QStringLiteral("ID %1").arg(q.value(3).toString());
            first = QStringLiteral("%1: %2").arg(where.join(u' '), faultText(q.value(0).toString()));
        }
    }
    if (count > 0)
        throw Refused(Refusal::BadRows,
                      QStringLiteral("「%1」には正しくない行が %2 行あるため、何も取り込んでいません。"
                                     "別のPCで Mirevo を最新の版にし、学習データをもう一度コピーしてください。\n最初の行: %3")
                          .arg(shown(otherPath))
                          .arg(count)
                          .arg(first),
                      otherPath, count);
}

} // namespace mirevo::merge
