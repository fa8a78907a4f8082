/*
 * Writes checked bank questions into the database, either a new file or an existing one, through
 * the single path writeBank. Inside one transaction it reads the IDs already stored and those the
 * learner edited, then lets a QuestionWriter insert, compare or update each question while a
 * BankSummary counts the outcome. createDatabaseFromBank puts reading and checking the folder in
 * front of createBankDatabase, and updateBankDatabase opens a file that is already there. Failures
 * travel as exceptions, so a caller gets either a summary or an error.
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
    // An empty optional text is stored as NULL, not as ''. sameBankFields reads both as equal, so
    // the difference never causes an update.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant blobOrNull(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

QSqlQuery prepared(Database &db, const QString &sql)
{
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
    // "QUEST_FIG" becomes ":quest_fig". The names written out in bindBankFields must follow this
    // same rule, or a value would miss its placeholder.
    return u':' + field.toLower();
}

// Serves both the INSERT and the UPDATE: in the first :id is a stored value, in the second it
// picks the row. A field added to schema::bankFields() needs a line here and a comparison in
// sameBankFields.
void bindBankFields(QSqlQuery &query, const BankQuestion &q)
{
    query.bindValue(QStringLiteral(":id"), q.id);
    query.bindValue(QStringLiteral(":exam_name"), q.examName);
    query.bindValue(QStringLiteral(":number"), q.number);
    query.bindValue(QStringLiteral(":category_number"), q.categoryNumber);
    query.bindValue(QStringLiteral(":category"), q.category);
    query.bindValue(QStringLiteral(":category_main"), q.categoryMain);
    query.bindValue(QStringLiteral(":keyword"), textOrNull(q.keyword));
    query.bindValue(QStringLiteral(":quest_state"), q.questState);
    query.bindValue(QStringLiteral(":quest_fig"), blobOrNull(q.questFig));
    query.bindValue(QStringLiteral(":answer"), q.answer);
    query.bindValue(QStringLiteral(":correct"), q.correct);
    query.bindValue(QStringLiteral(":explain_state"), textOrNull(q.explainState));
    query.bindValue(QStringLiteral(":explain_fig"), blobOrNull(q.explainFig));
    query.bindValue(QStringLiteral(":point"), textOrNull(q.point));
    query.bindValue(QStringLiteral(":source"), textOrNull(q.source));
}

// The stored bank fields equal the question's (a missing text and an empty one are the same).
bool sameBankFields(const QSqlQuery &row, const BankQuestion &q)
{
    // Columns are read by position, in the order of schema::bankFields() without ID, so 0 is
    // EXAM_NAME and 13 is SOURCE. Reordering that list without changing these indexes would
    // compare the wrong fields.
    auto text = [&](int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); };
    return text(0) == q.examName && row.value(1).toLongLong() == q.number
        && row.value(2).toLongLong() == q.categoryNumber && text(3) == q.category && text(4) == q.categoryMain
        && text(5) == q.keyword && text(6) == q.questState && row.value(7).toByteArray() == q.questFig
        && text(8) == q.answer && text(9) == q.correct && text(10) == q.explainState
        && row.value(11).toByteArray() == q.explainFig && text(12) == q.point && text(13) == q.source;
}

void removeDatabaseFiles(const QString &path)
{
    // SQLite may leave its write-ahead log, shared memory or rollback journal beside the main
    // file. Removing a name that does not exist does nothing.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QuestionWriter::QuestionWriter(Database &db)
{
    const QStringList fields = schema::bankFields();
    QStringList placeholders, assignments, stored;
    for (const QString &field : fields) {
        placeholders << placeholder(field);
        // ID is the key the row is found by, so it is neither assigned nor compared.
        if (field != u"ID") {
            assignments << field + u'=' + placeholder(field);
            stored << field;
        }
    }
    // The column names and the placeholders come from the same loop, which keeps the two lists in
    // step.
    m_insert = prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(schema::kQuestionTable, fields.join(u','), placeholders.join(u',')));
    // Only the bank fields: HANTEI, CKMARK and study_date are the learner's.
    m_update = prepared(db, QStringLiteral("UPDATE %1 SET %2 WHERE ID=:id").arg(schema::kQuestionTable, assignments.join(u',')));
    m_current = prepared(db, QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id").arg(stored.join(u','), schema::kQuestionTable));
}

void QuestionWriter::insert(const BankQuestion &q)
{
    bindBankFields(m_insert, q);
    run(m_insert);
}

bool QuestionWriter::update(const BankQuestion &q)
{
    m_current.bindValue(QStringLiteral(":id"), q.id);
    run(m_current);
    const bool same = m_current.next() && sameBankFields(m_current, q);
    // Ends the read before the UPDATE of the same row, and leaves the statement ready for the next
    // question. The comparison above must be finished by then, since it reads from the current
    // row.
    m_current.finish();
    if (same)
        return false;
    bindBankFields(m_update, q);
    run(m_update);
    return true;
}

QSet<qint64> editedQuestions(Database &db)
{
    QSet<qint64> ids;
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT ID FROM %1").arg(schema::kEditedTable)));
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    return ids;
}

BankSummary writeBank(Database &db, const QList<BankQuestion> &questions, const BankProgress &progress,
                      EditedRule edited)
{
    BankSummary summary;
    db.transaction([&] {
        QSet<qint64> existing;
        {
            // The inner block ends this query before the writing starts.
            QSqlQuery ids = db.exec(Statement(QStringLiteral("SELECT ID FROM %1").arg(schema::kQuestionTable)));
            while (ids.next())
                existing.insert(ids.value(0).toLongLong());
        }
        const QSet<qint64> learnerEdited = editedQuestions(db);
        QuestionWriter writer(db);

        QSet<qint64> inBank;
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const BankQuestion &q = questions[i];
            inBank.insert(q.id);
            if (!existing.contains(q.id)) {
                writer.insert(q);
                ++summary.added;
                // If the same ID comes again later in the list, it now takes the update path
                // instead of a second INSERT. With ID 5 twice and a table without it, added is 1
                // and the second one counts as changed or unchanged.
                existing.insert(q.id);
            } else if (learnerEdited.contains(q.id) && edited == EditedRule::Keep) {
                summary.keptEdited.append(q.id);
            } else {
                if (writer.update(q))
                    ++summary.changed;
                else
                    ++summary.unchanged;
                // The mark goes even when update() wrote nothing, because the learner's text may
                // already equal the bank's.
                if (learnerEdited.contains(q.id)) {
                    // The bank's version replaced the learner's: the question is the bank's again.
                    db.exec(Statement(QStringLiteral("DELETE FROM %1 WHERE ID=:id").arg(schema::kEditedTable))
                                .bind(QStringLiteral(":id"), q.id));
                    summary.replacedEdited.append(q.id);
                }
            }
            if (progress)
                progress(QStringLiteral("書き込み"), int(i + 1), int(questions.size()));
        }
        // existing also holds the IDs just added, but those are in inBank too. With 1, 2, 3 stored
        // and 2, 3, 4 in the bank, only 1 is kept.
        for (qint64 id : std::as_const(existing)) {
            if (!inBank.contains(id))
                summary.kept.append(id);
        }
        // A QSet has no fixed order, so sorting gives the same summary for the same data.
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
    // This test must stay outside the try block: inside it, the handler would delete the very
    // database the refusal protects.
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("データベースが既にあります (学習の記録を守るため作り直しません): %1").arg(path));
    try {
        // db is declared inside the try block, so it is gone before the handler removes the files.
        auto db = Database::createNew(path);
        return writeBank(*db, questions, progress);
    } catch (...) {
        removeDatabaseFiles(path);
        throw;
    }
}

BankSummary createDatabaseFromBank(const QString &path, const QString &bankFolder, const ImageCheck &imageCheck)
{
    const Bank bank = readBank(bankFolder, imageCheck);
    // Comes before the folder is made, so a refused bank leaves nothing on the disk. The error
    // holds a heading line and then one line per problem.
    if (!bank.ok()) {
        QStringList lines{QStringLiteral("問題集に誤りが %1 件あります: %2").arg(bank.problems.size()).arg(bankFolder)};
        for (const BankProblem &problem : bank.problems)
            lines << problem.text();
        throw DbError(lines.join(u'\n'));
    }
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("フォルダを作れません: %1").arg(folder));
    return createBankDatabase(path, bank.questions);
}

BankSummary updateBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress, EditedRule edited)
{
    auto db = Database::openExisting(path);
    return writeBank(*db, questions, progress, edited);
}

} // namespace mirevo
