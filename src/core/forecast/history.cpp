/*
 * Links the stored history to the forecast code: it turns rows into the answers the fit and the
 * walks replay, writes a finished fit back, and decides when the next one is due. Reading changes
 * nothing, while adoption makes its writes in a single transaction.
 */
#include "core/forecast/history.h"

#include "core/bank/bankdomain.h"
#include "core/memory/memory.h"
#include "core/review/reviewstate.h"
#include "core/storage/answerorder.h"
#include "core/storage/database.h"

#include <QHash>
#include <QSqlQuery>

namespace mirevo::forecast {

std::vector<HistoryAnswer> readHistory(Database &db, const std::function<void(int done, int total)> &progress)
{
    const qint64 rows = db.scalar(Statement(R"(SELECT count(*) FROM "qbpm:qbrecord")")).toLongLong();
    constexpr qint64 kSlice = 50000;
    // Rounded up: 120,000 rows make 3 slices. The loop reports 1 and 2, and the call after it
    // reports 3, also when rows were skipped; an empty table reports 0 of 0.
    const int slices = int((rows + kSlice - 1) / kSlice);
    if (progress)
        progress(0, slices);
    std::vector<HistoryAnswer> history;
    history.reserve(size_t(rows));
    QHash<QString, int> categories;
    // The memory's own replay order, so the walk and the fit see the answers as the schedule does, the
    // same on two computers whose merged histories are stored in other orders.
    QSqlQuery q = db.exec(schema::answersInTimeOrder(QStringLiteral("ID,MIS,study_date,ans_time,CATEGORY")));
    qint64 read = 0;
    while (q.next()) {
        if (++read % kSlice == 0 && progress)
            progress(int(read / kSlice), slices);
        const auto a = review::ReviewedAnswer::fromHistory(q.value(0), q.value(1), q.value(2), q.value(3));
        if (!a)
            continue;
        const QString name = q.value(4).toString();
        // Each category name is resolved once and then taken from the hash, as the same few names
        // recur over many rows.
        auto c = categories.constFind(name);
        if (c == categories.constEnd())
            c = categories.insert(name, middleCategoryNumber(name));
        // Julian day numbers turn the gap between two answers into a plain subtraction, across
        // months and years.
        history.push_back({a->id, *c, a->day.toJulianDay(), int(a->grade())});
    }
    if (progress)
        progress(slices, slices);
    return history;
}

review::FitRecord adoptFit(Database &db, const FitReport &report)
{
    review::FitRecord record;
    record.answers = report.answers;
    record.heldOutAnswers = report.heldOutAnswers;
    record.heldOutDefault = report.heldOutDefault;
    record.heldOutFitted = report.heldOutFitted;
    record.adopted = report.better();
    // The record is stored even when the weights are turned down. The rebuild comes after
    // storeFit, within the same transaction, so new weights and the schedule made from them can't
    // be stored apart.
    db.transaction([&] {
        review::storeFit(db, record, report.weights);
        if (record.adopted)
            review::rebuild(db);
    });
    return record;
}

bool fitDue(Database &db)
{
    const qint64 answers = db.scalar(Statement(R"(SELECT count(*) FROM "qbpm:qbrecord")")).toLongLong();
    if (answers < kMinFitAnswers)
        return false;
    const auto last = review::lastFit(db);
    // After a fit on 1,000 answers the next is due at 1,500.
    return !last || answers >= kRefitGrowth * last->answers;
}

} // namespace mirevo::forecast
