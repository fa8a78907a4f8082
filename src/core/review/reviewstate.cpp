/*
 * Keeps one review_state row per question and answers from it which questions are due. An answer
 * takes the row through loadMemory(), advance() and store(); replay() runs the same advance() over
 * the whole history, and rebuild() puts its result in place of the rows. The due date depends on
 * the target retention, so setTargetRetention() recomputes it for the rows already there. The due
 * queries share one sort order, which DueRow::comesBefore() repeats in C++, so the two must change
 * together.
 */
#include "core/review/reviewstate.h"

#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/settings/settings.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace mirevo::review {

namespace {

const QString kRetentionName = QStringLiteral("target_retention");

// Calendar days from the last answer to :day, as whole day numbers: julianday() of an ISO date is a day
// number plus one half. Lowest chance of recall first is the largest days/stability first, since R falls
// as t/S grows; ties by ID.
const QString kLowestRecallFirst = QStringLiteral(
    " ORDER BY (cast(julianday(:day) AS integer)-cast(julianday(r.last_date) AS integer))/r.stability DESC,q.ID");

// The list columns of a selection, taken from the question table in a join.
QString qualifiedListColumns()
{
    // Both tables of the join have an ID column, so a bare name would be ambiguous.
    QStringList columns = schema::listColumns().split(u',');
    for (QString &c : columns)
        c.prepend(QStringLiteral("q."));
    return columns.join(u',');
}

void store(Database &db, const QuestionMemory &m)
{
    // The upsert serves first and later answers alike: it inserts a missing row and otherwise
    // overwrites all four values, so callers need not check which case they have.
    db.exec(Statement("INSERT INTO review_state (ID,stability,difficulty,last_date,due_date) "
                      "VALUES (:id,:s,:d,:last,:due) ON CONFLICT(ID) DO UPDATE SET stability=excluded.stability,"
                      "difficulty=excluded.difficulty,last_date=excluded.last_date,due_date=excluded.due_date")
                .bind(QStringLiteral(":id"), m.id)
                .bind(QStringLiteral(":s"), m.state.stability)
                .bind(QStringLiteral(":d"), m.state.difficulty)
                .bind(QStringLiteral(":last"), timetext::storeDate(m.last))
                .bind(QStringLiteral(":due"), timetext::storeDate(m.due)));
}

// Reads by position, so the column order here must match kSelectMemory.
QuestionMemory memoryOf(const QSqlQuery &q)
{
    QuestionMemory m;
    m.id = q.value(0).toLongLong();
    m.state = {q.value(1).toDouble(), q.value(2).toDouble()};
    m.last = timetext::readDate(q.value(3).toString());
    m.due = timetext::readDate(q.value(4).toString());
    return m;
}

const char *const kSelectMemory = "SELECT ID,stability,difficulty,last_date,due_date FROM review_state";

} // namespace

double targetRetention(Database &db)
{
    bool ok = false;
    const double r = settings::value(db, kRetentionName).toString().toDouble(&ok);
    // Unset or unreadable text leaves ok false and gives the default, as does a number outside the
    // range.
    return ok && r >= kMinRetention && r <= kMaxRetention ? r : kDefaultRetention;
}

void setTargetRetention(Database &db, double retention)
{
    // Held to two decimals, as the learner picks it.
    retention = std::round(retention * 100) / 100;
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // The 1e-9 slack keeps a rounded value at either bound from being refused for a floating-point
    // rest.
    if (!(retention >= kMinRetention - 1e-9 && retention <= kMaxRetention + 1e-9))
        throw DbError(QStringLiteral("目標の想起率は %1〜%2 の範囲で設定してください")
                          .arg(kMinRetention, 0, 'f', 2)
                          .arg(kMaxRetention, 0, 'f', 2));
    db.transaction([&] {
        // Stability does not depend on the target, so the history need not be replayed: each due
        // date is counted again from the last answer. With a last answer on 1 May and a new
        // interval of 10 days, the row moves to 11 May. Rows whose date stays the same are not
        // written.
        const QHash<qint64, QuestionMemory> all = loadAll(db);
        settings::setValue(db, kRetentionName, QString::number(retention, 'f', 2));
        for (const QuestionMemory &m : all) {
            const QDate due = m.last.addDays(interval(m.state.stability, retention));
            if (due != m.due)
                db.exec(Statement("UPDATE review_state SET due_date=:due WHERE ID=:id")
                            .bind(QStringLiteral(":due"), timetext::storeDate(due))
                            .bind(QStringLiteral(":id"), m.id));
        }
    });
}

std::optional<QuestionMemory> loadMemory(Database &db, qint64 id)
{
    QSqlQuery q = db.exec(Statement(QString::fromLatin1(kSelectMemory) + QStringLiteral(" WHERE ID=:id"))
                              .bind(QStringLiteral(":id"), id));
    if (!q.next())
        return std::nullopt;
    return memoryOf(q);
}

QHash<qint64, QuestionMemory> loadAll(Database &db)
{
    QHash<qint64, QuestionMemory> all;
    QSqlQuery q = db.exec(Statement(kSelectMemory));
    while (q.next()) {
        const QuestionMemory m = memoryOf(q);
        all.insert(m.id, m);
    }
    return all;
}

Applied applyAnswer(Database &db, const ReviewedAnswer &answer)
{
    Applied applied;
    // Must be read before store() overwrites the row; the caller can hand this value to
    // restoreMemory() to undo the answer.
    applied.before = loadMemory(db, answer.id);
    applied.after = advance(applied.before, answer, targetRetention(db));
    store(db, applied.after);
    return applied;
}

void applyAnswers(Database &db, const QList<ReviewedAnswer> &answers)
{
    const double retention = targetRetention(db);
    // Holds the running memory of each question in the batch. The row is loaded at the question's
    // first answer and later answers advance the copy here, so three answers to one question cost
    // one read and one write.
    QHash<qint64, std::optional<QuestionMemory>> moved;
    for (const ReviewedAnswer &a : answers) {
        auto it = moved.find(a.id);
        if (it == moved.end())
            it = moved.insert(a.id, loadMemory(db, a.id));
        *it = advance(*it, a, retention);
    }
    // Every entry went through advance() after its insertion, so the optional is filled even for a
    // question that had no row.
    for (const auto &m : std::as_const(moved))
        store(db, *m);
}

void restoreMemory(Database &db, qint64 id, const std::optional<QuestionMemory> &before)
{
    if (before)
        store(db, *before);
    else
        db.exec(Statement("DELETE FROM review_state WHERE ID=:id").bind(QStringLiteral(":id"), id));
}

QHash<qint64, QuestionMemory> replay(Database &db, const Progress &progress, qint64 rowsPerSlice)
{
    const double retention = targetRetention(db);
    QSqlQuery bounds = db.exec(Statement(R"(SELECT min(rowid),max(rowid) FROM "qbpm:qbrecord")"));
    bounds.next();
    const qint64 low = bounds.value(0).toLongLong();
    // An empty history gives null bounds: low becomes 0 and high -1, which makes the slice count
    // below 0 and the result empty.
    const qint64 high = bounds.isNull(0) ? low - 1 : bounds.value(1).toLongLong();
    bounds.finish();
    // Keeps the division below from dividing by zero.
    rowsPerSlice = std::max<qint64>(rowsPerSlice, 1);
    // Rounds up. Rowids 1 to 120000 in slices of 50000 give (119999 + 50000) / 50000 = 3 slices,
    // the last one covering 100001 to 150000 and so only partly filled.
    const int slices = int((high - low + rowsPerSlice) / rowsPerSlice);
    if (progress)
        progress(0, slices);

    // Only the last memory of each question is kept while the history is read.
    QHash<qint64, QuestionMemory> all;
    for (int i = 0; i < slices; ++i) {
        const qint64 from = low + i * rowsPerSlice;
        // The slices adjoin without overlapping and go up by rowid, so each answer is advanced
        // once and in order; advance() builds on the memory before it, so another order could give
        // another result. Gaps in the rowids just make a slice return fewer rows.
        QSqlQuery q = db.exec(Statement(R"(SELECT ID,MIS,study_date,ans_time FROM "qbpm:qbrecord" )"
                                        "WHERE rowid BETWEEN :from AND :to ORDER BY rowid")
                                  .bind(QStringLiteral(":from"), from)
                                  .bind(QStringLiteral(":to"), from + rowsPerSlice - 1));
        while (q.next()) {
            const auto a = ReviewedAnswer::fromHistory(q.value(0), q.value(1), q.value(2), q.value(3));
            // A history row that yields no answer is skipped and leaves its question's memory as
            // it was.
            if (!a)
                continue;
            auto it = all.find(a->id);
            if (it == all.end())
                all.insert(a->id, advance(std::nullopt, *a, retention));
            else
                *it = advance(*it, *a, retention);
        }
        if (progress)
            progress(i + 1, slices);
    }
    return all;
}

void rebuild(Database &db, const Progress &progress, qint64 rowsPerSlice)
{
    // The replay finishes before the delete, so an exception while reading the history leaves the
    // kept rows untouched. Deleting all rows also removes those of questions that no longer have
    // an answer in the history.
    const QHash<qint64, QuestionMemory> all = replay(db, progress, rowsPerSlice);
    db.exec(Statement("DELETE FROM review_state"));
    for (const QuestionMemory &m : all)
        store(db, m);
}

void installUpgradeStep()
{
    schema::setMemoryStep([](Database &db, const schema::Progress &progress) { rebuild(db, progress); });
}

Statement dueOn(const QDate &day)
{
    // The shared order text relies on the aliases q and r and on its own :day parameter, so the
    // same date is bound under two names. Overdue questions stay selected until a new answer moves
    // their due date.
    return Statement(QStringLiteral("SELECT %1 FROM qbpm q JOIN review_state r ON r.ID=q.ID WHERE r.due_date<=:due")
                         .arg(qualifiedListColumns())
                     + kLowestRecallFirst)
        .bind(QStringLiteral(":due"), timetext::storeDate(day))
        .bind(QStringLiteral(":day"), timetext::storeDate(day));
}

int dueCount(Database &db, const QDate &day)
{
    return db.scalar(Statement("SELECT count(*) FROM review_state WHERE due_date<=:due")
                         .bind(QStringLiteral(":due"), timetext::storeDate(day)))
        .toInt();
}

namespace {

// Shared by dueRows() and dueRow(): with an id the query is narrowed to that question, so both
// apply the same due test and compute the same figures.
QList<DueRow> readDue(Database &db, const QDate &day, std::optional<qint64> only)
{
    Statement statement(QStringLiteral("SELECT q.ID,q.EXAM_NAME,q.NUMBER,q.CATEGORY,r.stability,r.last_date,"
                                       "r.due_date FROM qbpm q JOIN review_state r ON r.ID=q.ID WHERE r.due_date<=:due")
                        + (only ? QStringLiteral(" AND q.ID=:id") : QString()) + kLowestRecallFirst);
    statement.bind(QStringLiteral(":due"), timetext::storeDate(day)).bind(QStringLiteral(":day"), timetext::storeDate(day));
    if (only)
        statement.bind(QStringLiteral(":id"), *only);
    QSqlQuery q = db.exec(statement);
    QList<DueRow> rows;
    while (q.next()) {
        DueRow r;
        r.id = q.value(0).toLongLong();
        r.exam = q.value(1).toString();
        r.number = q.value(2).toInt();
        r.category = q.value(3).toString();
        r.stability = q.value(4).toDouble();
        r.last = timetext::readDate(q.value(5).toString());
        // A last answer dated after the day asked for counts as 0 days ago rather than a negative
        // time.
        r.retrievability = retrievability(double(std::max<qint64>(0, r.last.daysTo(day))), r.stability);
        r.due = timetext::readDate(q.value(6).toString());
        rows << r;
    }
    return rows;
}

} // namespace

// Ten days at stability 5 give 2 and come before ten days at stability 20, which give 0.5. Days
// are not held at 0 here, unlike in readDue(), because the SQL order does not do so either.
bool DueRow::comesBefore(const DueRow &other, const QDate &day) const
{
    // As kLowestRecallFirst orders: days since the last answer over the stability, largest first.
    const double mine = double(last.daysTo(day)) / stability;
    const double theirs = double(other.last.daysTo(day)) / other.stability;
    if (mine != theirs)
        return mine > theirs;
    return id < other.id;
}

QList<DueRow> dueRows(Database &db, const QDate &day)
{
    return readDue(db, day, std::nullopt);
}

std::optional<DueRow> dueRow(Database &db, qint64 id, const QDate &day)
{
    // ID is compared for equality, so the list is either empty or starts with the question asked
    // for.
    const QList<DueRow> rows = readDue(db, day, id);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<int> dueAhead(Database &db, const QDate &day, int days)
{
    // Days on which nothing falls due have no group in the query and keep this 0.
    QList<int> counts(days, 0);
    QSqlQuery q = db.exec(Statement("SELECT due_date,count(*) FROM review_state WHERE due_date>:from AND due_date<=:to "
                                    "GROUP BY due_date")
                              .bind(QStringLiteral(":from"), timetext::storeDate(day))
                              .bind(QStringLiteral(":to"), timetext::storeDate(day.addDays(days))));
    while (q.next()) {
        // For 1 May and 30 days, 2 May lands at index 0 and 31 May at 29. Questions due on the day
        // itself or earlier are left to dueCount().
        const qint64 i = day.daysTo(timetext::readDate(q.value(0).toString())) - 1;
        // An invalid date makes daysTo() return 0 and the index -1, so it is dropped instead of
        // writing outside the list.
        if (i >= 0 && i < days)
            counts[int(i)] = q.value(1).toInt();
    }
    return counts;
}

} // namespace mirevo::review
