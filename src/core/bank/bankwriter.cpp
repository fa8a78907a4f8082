/*
 * Writes checked questions into a learner's database, either a new file or an existing one. Each
 * entry point ends in writeBank, which compares the bank with the stored rows by ID and inserts,
 * updates or leaves each one inside a single transaction. The SQL is built from
 * schema::bankFields(), and its placeholders must match the names bound in bindBankFields. Failed
 * statements are raised as DbError, and a failed creation also removes its files.
 */
#include "core/bank/bankwriter.h"

#include "core/bank/bankreader.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace mirevo {

namespace {

QVariant textOrNull(const QString &text)
{
    // A null QVariant that still carries the string type, so an absent optional text is stored as
    // NULL and not as an empty string.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant blobOrNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

QSqlQuery prepared(Database &db, const QString &sql)
{
    // The query is tied to this database's own connection, not to Qt's default one. Forward-only
    // spares it from caching rows, which are read once here.
    QSqlQuery query(db.handle());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError().text());
    return query;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(query.lastError().text());
}

QString placeholder(const QString &field)
{
    // Turns a column such as EXAM_NAME into ":exam_name". The names bound below are written out in
    // this lower-case form, so the two must change together.
    return u':' + field.toLower();
}

// Serves both the insert and the update, since each statement contains the same placeholders: the
// insert has :id among its values, the update in its WHERE clause.
void bindBankFields(QSqlQuery &query, const BankQuestion &q)
{
    query.bindValue(QStringLiteral(":id"), q.id);
    query.bindValue(QStringLiteral(":exam_name"), q.examName);
    query.bindValue(QStringLiteral(":number"), q.number);
    query.bindValue(QStringLiteral(":category_number"), q.categoryNumber);
    query.bindValue(QStringLiteral(":category"), q.category);
    query.bindValue(QStringLiteral(":category_main"), q.categoryMain);
    // Only the optional fields go through the null helpers. The required ones have been checked as
    // not empty before they come here.
    query.bindValue(QStringLiteral(":keyword"), textOrNull(q.keyword));
    query.bindValue(QStringLiteral(":quest_state"), q.questState);
    query.bindValue(QStringLiteral(":quest_fig"), blobOrNull(q.questFig));
    query.bindValue(QStringLiteral(":answer"), q.answer);
    query.bindValue(QStringLiteral(":correct"), q.correct);
    query.bindValue(QStringLiteral(":explain_state"), textOrNull(q.explainState));
    query.bindValue(QStringLiteral(":explain_fig"), blobOrNull(q.explainFig));
    query.bindValue(QStringLiteral(":point"), textOrNull(q.point));
}

// The stored bank fields equal the question's (a missing text and an empty one are the same).
bool sameBankFields(const QSqlQuery &row, const BankQuestion &q)
{
    auto text = [&](int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); };
    // The indexes follow the columns of the "current" query in writeBank, which are the bank
    // fields without ID. A field added or moved in the schema must be changed here too, or values
    // are compared with the wrong column.
    return text(0) == q.examName && row.value(1).toLongLong() == q.number
        && row.value(2).toLongLong() == q.categoryNumber && text(3) == q.category && text(4) == q.categoryMain
        && text(5) == q.keyword && text(6) == q.questState && row.value(7).toByteArray() == q.questFig
        && text(8) == q.answer && text(9) == q.correct && text(10) == q.explainState
        && row.value(11).toByteArray() == q.explainFig && text(12) == q.point;
}

void removeDatabaseFiles(const QString &path)
{
    // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes. The empty suffix stands for the database file itself.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

BankSummary writeBank(Database &db, const QList<BankQuestion> &questions, const BankProgress &progress)
{
    BankSummary summary;
    db.transaction([&] {
        QSet<qint64> existing;
        {
            // The inner block ends this query before the writing starts, so no open read remains
            // on the table.
            QSqlQuery ids = db.exec(Statement(QStringLiteral("SELECT ID FROM %1").arg(schema::kQuestionTable)));
            while (ids.next())
                existing.insert(ids.value(0).toLongLong());
        }

        QStringList fields = schema::bankFields();
        QStringList placeholders, assignments, stored;
        for (const QString &field : fields) {
            placeholders << placeholder(field);
            // ID identifies the row and stays out of both the SET list and the comparison columns;
            // in those two statements it appears only in the WHERE clause.
            if (field != u"ID") {
                assignments << field + u'=' + placeholder(field);
                stored << field;
            }
        }
        // The three statements are prepared once and run again with new values for each question,
        // which spares parsing the SQL every time.
        QSqlQuery insert = prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(schema::kQuestionTable, fields.join(u','), placeholders.join(u',')));
        // Only the bank fields: HANTEI, CKMARK and study_date are the learner's.
        QSqlQuery update = prepared(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID=:id")
                                            .arg(schema::kQuestionTable, assignments.join(u',')));
        QSqlQuery current = prepared(db, QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id")
                                             .arg(stored.join(u','), schema::kQuestionTable));

        QSet<qint64> inBank;
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const BankQuestion &q = questions[i];
            inBank.insert(q.id);
            if (!existing.contains(q.id)) {
                bindBankFields(insert, q);
                run(insert);
                ++summary.added;
                // Makes a second question with the same ID in the list take the update path. With
                // 7 given twice, the first is added and the second is compared with it, where a
                // second insert would repeat the ID.
                existing.insert(q.id);
            } else {
                current.bindValue(QStringLiteral(":id"), q.id);
                run(current);
                // Comparing first means an identical row is not rewritten and the summary can tell
                // changed from unchanged.
                const bool same = current.next() && sameBankFields(current, q);
                // Releases the read before the update runs on the same table, and readies the
                // statement for the next ID.
                current.finish();
                if (same) {
                    ++summary.unchanged;
                } else {
                    bindBankFields(update, q);
                    run(update);
                    ++summary.changed;
                }
            }
            if (progress)
                progress(QStringLiteral("書き込み"), int(i + 1), int(questions.size()));
        }
        // By now existing also holds the added IDs, but those are in inBank as well and drop out.
        // With 1, 2, 3 stored and a bank of 2 and 4, kept becomes 1 and 3.
        for (qint64 id : std::as_const(existing)) {
            if (!inBank.contains(id))
                summary.kept.append(id);
        }
        // A QSet has no fixed order, so the list is sorted to give the same report each time.
        std::sort(summary.kept.begin(), summary.kept.end());
        // The planner's statistics follow the new bank (how many questions per exam, category, ...),
        // in the same transaction, so they never describe a bank that was not written.
        db.exec(Statement("ANALYZE"));
    });
    return summary;
}

BankSummary createBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress)
{
    // This test must stay outside the try block: its error would otherwise reach the handler
    // below, which would delete the very database it protects.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("データベースが既にあります (学習の記録を守るため作り直しません): %1").arg(path));
    try {
        // Declared inside the try block so that the database object is destroyed before the
        // handler runs and its files are removed.
        auto db = Database::createNew(path);
        return writeBank(*db, questions, progress);
    } catch (...) {
        removeDatabaseFiles(path);
        // Passes on the original error, so the caller learns why the writing failed and not just
        // that the files are gone.
        throw;
    }
}

BankSummary createDatabaseFromBank(const QString &path, const QString &bankFolder, const ImageCheck &imageCheck)
{
    // The whole bank is read and checked before anything is created on disk, so a faulty bank
    // leaves no folder and no file behind.
    const Bank bank = readBank(bankFolder, imageCheck);
    if (!bank.ok()) {
        QStringList lines{QStringLiteral("問題集に誤りが %1 件あります: %2").arg(bank.problems.size()).arg(bankFolder)};
        for (const BankProblem &problem : bank.problems)
            lines << problem.text();
        throw DbError(lines.join(u'\n'));
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("フォルダを作れません: %1").arg(folder));
    return createBankDatabase(path, bank.questions);
}

BankSummary updateBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress)
{
    auto db = Database::openExisting(path);
    return writeBank(*db, questions, progress);
}

} // namespace mirevo
