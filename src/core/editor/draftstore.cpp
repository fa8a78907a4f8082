/*
 * Creates, loads, checks, saves, sets aside and deletes single questions of the bank. A draft
 * comes from newDraft, copiedDraft or loadDraft, none of which writes anything, and goes back
 * through storeDrafts, which checks the whole list before it writes the first question. Besides
 * the question table, the code keeps the edited and unused marks, the memo and the answer history
 * in step, tied together by the question's ID.
 */
#include "core/editor/draftstore.h"

#include "core/bank/bankdomain.h"
#include "core/bank/bankwriter.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"

#include <QHash>
#include <QSqlQuery>

namespace mirevo::editor {

namespace {

using namespace schema;

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

// The history rows of a question move to its new middle category, and the kept statistics with them, so
// every summary equals a fresh count.
void moveHistoryCategory(Database &db, const BankQuestion &q)
{
    moveQuestionHistory(db, q.id, [&] {
        db.exec(Statement(QStringLiteral("UPDATE %1 SET %2=:name,%3=:number,%4=:main WHERE ID=:id")
                              .arg(kAnswerTable, answer::kCategory.name(), answer::kCategoryNumber.name(),
                                   answer::kCategoryMain.name()))
                    .bind(QStringLiteral(":name"), q.category)
                    .bind(QStringLiteral(":number"), q.categoryNumber)
                    .bind(QStringLiteral(":main"), q.categoryMain)
                    .bind(QStringLiteral(":id"), q.id));
    });
}

} // namespace

QList<DraftProblems> checkDrafts(Database &db, const QList<BankQuestion> &drafts, const ImageCheck &imageCheck)
{
    // A refused entry carries the draft's position in the list, so the caller can tell which one
    // failed even when two share an ID.
    QList<DraftProblems> refused;
    QHash<qint64, int> ids;
    QHash<QPair<QString, int>, int> places;
    for (int i = 0; i < drafts.size(); ++i) {
        const BankQuestion &d = drafts[i];
        QList<FieldProblem> problems = checkDraft(d, imageCheck);
        // Of two drafts with one ID the later is reported: with equal IDs at positions 0 and 2,
        // the problem is listed for 2.
        if (ids.contains(d.id))
            problems.append({QStringLiteral("ID"), QStringLiteral("ID %1 は一緒に保存する別の問題と重複しています").arg(d.id)});
        ids.insert(d.id, i);
        // A place is the exam together with the number, so question 5 may exist once in each exam.
        const QPair<QString, int> place{d.examName, d.number};
        if (places.contains(place))
            problems.append({QStringLiteral("NUMBER"),
                             QStringLiteral("%1 の問%2 は一緒に保存する別の問題と重複しています").arg(d.examName).arg(d.number)});
        places.insert(place, i);
        // Only a draft that takes a new place is checked: a bank may already hold two questions at one
        // place, and fixing a typo in one of them must stay possible.
        QSqlQuery stored = db.exec(Statement(QStringLiteral("SELECT EXAM_NAME,NUMBER FROM %1 WHERE ID=:id").arg(kQuestionTable))
                                       .bind(QStringLiteral(":id"), d.id));
        // True only for a stored question that keeps both exam and number; a new ID finds no row
        // and counts as taking a new place.
        const bool samePlace = stored.next() && stored.value(0).toString() == d.examName && stored.value(1).toInt() == d.number;
        stored.finish();
        // The draft's own ID is excluded, so only another question can hold the place.
        const QVariant other = samePlace ? QVariant() : db.scalar(
            Statement(QStringLiteral("SELECT ID FROM %1 WHERE EXAM_NAME=:exam AND NUMBER=:number AND ID<>:id LIMIT 1").arg(kQuestionTable))
                .bind(QStringLiteral(":exam"), d.examName)
                .bind(QStringLiteral(":number"), d.number)
                .bind(QStringLiteral(":id"), d.id));
        // A question that moves out of the place in the same save frees it.
        if (other.isValid() && !other.isNull() && !ids.contains(other.toLongLong()))
            problems.append({QStringLiteral("NUMBER"), QStringLiteral("%1 の問%2 は既にあります (ID %3)")
                                                           .arg(d.examName)
                                                           .arg(d.number)
                                                           .arg(other.toLongLong())});
        if (!problems.isEmpty())
            refused.append({i, problems});
    }
    return refused;
}

StoredDrafts storeDrafts(Database &db, const QList<BankQuestion> &drafts, const ImageCheck &imageCheck,
                         const QDateTime &now)
{
    StoredDrafts stored;
    db.transaction([&] {
        // Checking inside the transaction ties the answers about taken places to the writes that
        // rely on them. One refused draft stops the whole list: nothing has been written when the
        // function returns.
        stored.refused = checkDrafts(db, drafts, imageCheck);
        if (!stored.ok())
            return;
        QuestionWriter writer(db);
        for (const BankQuestion &d : drafts) {
            QSqlQuery before = db.exec(Statement(QStringLiteral("SELECT category_number FROM %1 WHERE ID=:id").arg(kQuestionTable))
                                           .bind(QStringLiteral(":id"), d.id));
            // The old category must be read before the update overwrites it, since it decides
            // below whether the history moves. The query is finished before the writer touches the
            // same table.
            const bool exists = before.next();
            const int oldCategory = exists ? before.value(0).toInt() : 0;
            before.finish();
            if (!exists) {
                writer.insert(d);
                stored.added.append(d.id);
            } else if (writer.update(d)) {
                // The writer returns false for a draft equal to what is stored; such a draft gets
                // neither a new edit time nor an entry in the result.
                stored.changed.append(d.id);
            } else {
                continue; // nothing differs: not an edit
            }
            // Both new and changed questions are marked as edited. A question has one mark, and a
            // later edit only replaces its time.
            db.exec(Statement(QStringLiteral("INSERT INTO %1 (ID,%2) VALUES (:id,:at) ON CONFLICT(ID) DO UPDATE SET %2=excluded.%2")
                                  .arg(kEditedTable, edited::kEditedAt.name()))
                        .bind(QStringLiteral(":id"), d.id)
                        .bind(QStringLiteral(":at"), timetext::storeDateTime(now)));
            // History follows only when an existing question changes its category number and has
            // answers. With 3 answers, a move from category 2 to 4 rewrites those 3 rows; a new
            // question or one never answered skips this step.
            if (exists && oldCategory != d.categoryNumber && answerCount(db, d.id) > 0) {
                moveHistoryCategory(db, d);
                stored.categoryMoved.append(d.id);
            }
        }
    });
    return stored;
}

qint64 freshId(Database &db)
{
    // The history is counted too because it may hold IDs above those in the bank, and reusing one
    // would give the new question someone else's answers. With 120 as the highest ID in the bank
    // and 135 in the history the result is 136; with both empty it is 1. The ID is not reserved:
    // until a draft is stored, the next call returns the same one.
    const qint64 questions = db.scalar(Statement(QStringLiteral("SELECT coalesce(max(ID),0) FROM %1").arg(kQuestionTable))).toLongLong();
    const qint64 history = db.scalar(Statement(QStringLiteral("SELECT coalesce(max(ID),0) FROM %1").arg(kAnswerTable))).toLongLong();
    return std::max(questions, history) + 1;
}

std::optional<BankQuestion> loadDraft(Database &db, qint64 id)
{
    // The values below are read by position, so their indexes must follow the order of
    // bankFields().
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id").arg(bankFields().join(u','), kQuestionTable))
                              .bind(QStringLiteral(":id"), id));
    if (!q.next())
        return std::nullopt;
    BankQuestion d;
    d.id = q.value(0).toLongLong();
    d.examName = text(q, 1);
    d.number = q.value(2).toInt();
    d.categoryNumber = q.value(3).toInt();
    d.category = text(q, 4);
    d.categoryMain = text(q, 5);
    d.keyword = text(q, 6);
    d.questState = text(q, 7);
    d.questFig = q.value(8).toByteArray();
    d.answer = text(q, 9);
    d.correct = text(q, 10);
    d.explainState = text(q, 11);
    d.explainFig = q.value(12).toByteArray();
    d.point = text(q, 13);
    d.source = text(q, 14);
    return d;
}

QString sourceOf(Database &db, qint64 id)
{
    // Reads the single column, which spares loading the figures that loadDraft brings along.
    return db.scalar(Statement(QStringLiteral("SELECT %1 FROM %2 WHERE ID=:id").arg(question::kSource.name(), kQuestionTable))
                         .bind(QStringLiteral(":id"), id))
        .toString();
}

BankQuestion newDraft(Database &db, const QString &examName, int categoryNumber)
{
    BankQuestion d;
    d.id = freshId(db);
    d.examName = examName;
    // Continues after the highest number without filling gaps: 1, 2 and 5 give 6, and an exam with
    // no questions starts at 1.
    d.number = db.scalar(Statement(QStringLiteral("SELECT coalesce(max(NUMBER),0)+1 FROM %1 WHERE EXAM_NAME=:exam").arg(kQuestionTable))
                             .bind(QStringLiteral(":exam"), examName))
                   .toInt();
    // An unknown category number leaves the three category fields at their defaults, so the
    // learner still has to choose one.
    if (const MiddleCategory *middle = middleCategory(categoryNumber)) {
        d.categoryNumber = middle->number;
        d.category = middle->name;
        d.categoryMain = middle->large;
    }
    // The four choice lines are prepared with their letters, each followed by a full-width space,
    // ready for the texts.
    d.answer = QStringLiteral("ア　\nイ　\nウ　\nエ　");
    return d;
}

BankQuestion copiedDraft(Database &db, const BankQuestion &original)
{
    BankQuestion d = original;
    // The copy keeps texts, figures and category, and takes only a new ID and the next number in
    // the same exam, so it collides with neither the original nor its place.
    const BankQuestion fresh = newDraft(db, original.examName, original.categoryNumber);
    d.id = fresh.id;
    d.number = fresh.number;
    return d;
}

qint64 answerCount(Database &db, qint64 id)
{
    return db.scalar(Statement(QStringLiteral("SELECT count(*) FROM %1 WHERE ID=:id").arg(kAnswerTable)).bind(QStringLiteral(":id"), id))
        .toLongLong();
}

void deleteQuestion(Database &db, qint64 id)
{
    db.transaction([&] {
        // Recorded answers block the deletion, since their history rows refer to the question by
        // its ID.
        if (answerCount(db, id) > 0)
            throw DbError(QStringLiteral("解答の記録がある問題 (ID %1) は削除できません。「使わない」にしてください").arg(id));
        // An attempt without a finish time is still running, and its question must stay available
        // even though no answer is recorded yet.
        if (db.scalar(Statement("SELECT count(*) FROM mock_question m JOIN mock_attempt a ON a.id=m.attempt "
                                "WHERE m.ID=:id AND a.finished IS NULL")
                          .bind(QStringLiteral(":id"), id))
                .toLongLong()
            > 0)
            throw DbError(QStringLiteral("問題 (ID %1) は解答中の模擬試験に出ているため削除できません").arg(id));
        // The marks and the memo go with the question. If it had the highest ID, freshId can hand
        // that ID out again, and leftovers would then attach to the new question.
        for (const QString &table : {kQuestionTable, kEditedTable, kUnusedTable, kMemoTable})
            db.exec(Statement(QStringLiteral("DELETE FROM %1 WHERE ID=:id").arg(table)).bind(QStringLiteral(":id"), id));
    });
}

void setUnused(Database &db, qint64 id, bool unused)
{
    // The mark is the mere presence of a row. Setting it twice is ignored and clearing a missing
    // one deletes nothing, so callers need not look at the state first.
    db.transaction([&] {
        if (unused)
            db.exec(Statement(QStringLiteral("INSERT OR IGNORE INTO %1 (ID) VALUES (:id)").arg(kUnusedTable))
                        .bind(QStringLiteral(":id"), id));
        else
            db.exec(Statement(QStringLiteral("DELETE FROM %1 WHERE ID=:id").arg(kUnusedTable)).bind(QStringLiteral(":id"), id));
    });
}

bool isUnused(Database &db, qint64 id)
{
    return db.scalar(Statement(QStringLiteral("SELECT count(*) FROM %1 WHERE ID=:id").arg(kUnusedTable)).bind(QStringLiteral(":id"), id))
               .toLongLong()
        > 0;
}

} // namespace mirevo::editor
