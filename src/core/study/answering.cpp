/*
 * Records answers, takes a recorded answer back, and reads or marks single questions by ID. Each
 * answer is written to three places in one transaction: a new history row, the mark and study date
 * on the question row, and the question's review memory. The RecordedAnswer handed back keeps the
 * new rowid and the values that were overwritten, and undoAnswer needs exactly these to reverse
 * the writes. Undo answers to the same question newest first, because each one remembers only the
 * state just before it.
 */
#include "core/study/answering.h"

#include "core/selection/statements.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/review/reviewstate.h"
#include "core/storage/timetext.h"

#include <QSqlQuery>

namespace mirevo::study {

namespace {

// One answer's writes, inside the caller's transaction.
RecordedAnswer storeAnswer(Database &db, TableDataset &answers, const Answer &answer)
{
    RecordedAnswer recorded{answer, QString()};
    const QString mark = answer.judgement.mark();
    const QString day = timetext::storeDate(answer.at.date());
    // In the fixed field order of the answer table.
    const QVariantList values{answer.examName,
                              answer.number,
                              answer.category,
                              answer.categoryNumber,
                              answer.categoryMain,
                              answer.keyword,
                              answer.chosen,
                              mark,
                              timetext::storeDateTime(answer.at),
                              answer.id,
                              answer.judgement.mis(),
                              day,
                              timetext::storeTime(answer.seconds)};
    // Names and values are paired by position, so a column added to answerColumns() needs its
    // value at the same place in the list above.
    const Columns &names = schema::answerColumns();
    TableDataset::Fields row;
    for (int i = 0; i < names.size(); ++i)
        row.append({names[i], values[i]});

    // Read before the two updates below overwrite these fields; undoAnswer has no other source for
    // them.
    QSqlQuery before =
        db.exec(Statement("SELECT HANTEI,study_date FROM qbpm WHERE ID=:id").bind(QStringLiteral(":id"), answer.id));
    if (before.next()) {
        recorded.previousMark = before.value(0).toString();
        recorded.previousDate = before.value(1);
    }
    // Ends the read so that no open cursor is left on the table while it is updated.
    before.finish();
    db.exec(Statement("update QBPM set hantei=:nowhantei where id=:nowid")
                .bind(QStringLiteral(":nowhantei"), mark)
                .bind(QStringLiteral(":nowid"), answer.id));
    db.exec(Statement("update QBPM set study_date=:nowstudy_date where id=:nowid")
                .bind(QStringLiteral(":nowstudy_date"), day)
                .bind(QStringLiteral(":nowid"), answer.id));
    recorded.rowid = answers.append(row);
    // From the values as the history row holds them, so a replay of the history gives the same.
    if (const auto reviewed = review::ReviewedAnswer::fromHistory(answer.id, answer.judgement.mis(), day,
                                                                   timetext::storeTime(answer.seconds))) {
        // The time handed over has been through storeTime, which wraps at one day: 90000 seconds
        // arrives as 01:00:00, the same text the history row holds.
        const review::Applied applied = review::applyAnswer(db, *reviewed);
        recorded.memoryBefore = applied.before;
        recorded.memoryAfter = applied.after;
    }
    return recorded;
}

} // namespace

// A batch of one; the list has its single element whenever recordAnswers returns instead of
// throwing.
RecordedAnswer recordAnswer(Database &db, TableDataset &answers, const Answer &answer)
{
    return recordAnswers(db, answers, {answer}).constFirst();
}

// All answers succeed or fail together, and sameTransaction runs after the last of them, so an
// exception from it also undoes the batch. If a question occurs twice in the batch, the second
// entry's previousMark is the mark the first one just wrote.
QList<RecordedAnswer> recordAnswers(Database &db, TableDataset &answers, const QList<Answer> &batch,
                                    const std::function<void()> &sameTransaction)
{
    QList<RecordedAnswer> recorded;
    try {
        db.transaction([&] {
            for (const Answer &answer : batch)
                recorded << storeAnswer(db, answers, answer);
            if (sameTransaction)
                sameTransaction();
        });
    } catch (...) {
        // The commit failed after rows were listed: read the table again so the history shows only
        // what is stored.
        if (!recorded.isEmpty()) {
            // A DbError from this reread is swallowed so that the caller gets the original
            // failure, rethrown below.
            try {
                answers.open();
                answers.last();
            } catch (const DbError &) {
            }
        }
        throw;
    }
    return recorded;
}

void undoAnswer(Database &db, const RecordedAnswer &recorded)
{
    const Answer &a = recorded.answer;
    db.transaction([&] {
        // The row must still be this answer: the same question at the same moment.
        const QVariant same = db.scalar(
            Statement("SELECT count(*) FROM \"qbpm:qbrecord\" WHERE rowid=:rowid AND ID=:id AND DATE_TIME=:at")
                .bind(QStringLiteral(":rowid"), recorded.rowid)
                .bind(QStringLiteral(":id"), a.id)
                .bind(QStringLiteral(":at"), timetext::storeDateTime(a.at)));
        // SQLite can give a deleted row's rowid to a later row, so the rowid alone does not prove
        // identity. Throwing here comes before any write.
        if (same.toInt() != 1)
            throw DbError(QStringLiteral("取り消す解答が解答履歴に見つかりません"), DbFault::Other, db.path());
        schema::removeFromStatistics(db, recorded.rowid);
        db.exec(Statement("DELETE FROM \"qbpm:qbrecord\" WHERE rowid=:rowid").bind(QStringLiteral(":rowid"), recorded.rowid));
        // A null previousMark is bound as SQL NULL, so a question without an earlier mark returns
        // to having none.
        db.exec(Statement("UPDATE qbpm SET HANTEI=:mark,study_date=:day WHERE ID=:id")
                    .bind(QStringLiteral(":mark"), recorded.previousMark.isNull() ? QVariant() : QVariant(recorded.previousMark))
                    .bind(QStringLiteral(":day"), recorded.previousDate)
                    .bind(QStringLiteral(":id"), a.id));
        // The review memory as it was before the answer (none for a first answer).
        if (recorded.memoryAfter.id == a.id)
            review::restoreMemory(db, a.id, recorded.memoryBefore);
    });
}

void setCheckMark(Database &db, qint64 id, bool checked)
{
    db.exec(Statement("update QBPM set ckmark=:nowckmark where id=:nowid")
                .bind(QStringLiteral(":nowckmark"), checked ? kChecked : kUnchecked)
                .bind(QStringLiteral(":nowid"), id));
}

// Returns nullopt when no question has this ID; a NULL column becomes an empty string. The SELECT
// order must match the member order of QuestionTexts.
std::optional<QuestionTexts> loadTexts(Database &db, qint64 id)
{
    QSqlQuery query = db.exec(Statement("SELECT QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT FROM qbpm WHERE ID=:id")
                                  .bind(QStringLiteral(":id"), id));
    if (!query.next())
        return std::nullopt;
    return QuestionTexts{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString(), query.value(4).toString()};
}

// A missing question and a question without figures both give empty byte arrays, so callers cannot
// tell them apart here.
Figures loadFigures(Database &db, qint64 id)
{
    QSqlQuery query = db.exec(
        Statement("SELECT QUEST_FIG,EXPLAIN_FIG FROM qbpm WHERE ID=:id").bind(QStringLiteral(":id"), id));
    Figures figures;
    if (query.next()) {
        figures.question = query.value(0).toByteArray();
        figures.explanation = query.value(1).toByteArray();
    }
    return figures;
}

} // namespace mirevo::study
