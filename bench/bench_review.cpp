// Prints what the review memory kept per answer costs at 5,000 questions and a growing history: one
// answer stored (and the part of it that moves the question's memory), the due list, count and the next
// 30 days' counts read again after an answer, the exam-day forecast, and at a million answers the upgrade
// step that replays an existing history once.
//   build/bench/bench_review            # 1k, 100k and 1M answers
//   build/bench/bench_review 1000000    # only the sizes given
#include "benchdb.h"

#include "core/review/examday.h"
#include "core/review/reviewstate.h"
#include "core/selection/statements.h"
#include "core/stats/forecast.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "timing.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;
using bench::median;
using bench::Millis;
using bench::millisOf;
using bench::Stopwatch;

namespace {

constexpr int kQuestions = 5000;
const QDate kToday(2025, 1, 1); // a day after the generated history

QByteArray shown(const Millis &m)
{
    const int digits = m.wall < 100 ? 2 : 0;
    return QStringLiteral("%1 ms (cpu %2)").arg(m.wall, 0, 'f', digits).arg(m.cpu, 0, 'f', digits).toUtf8();
}

study::Answer answerTo(Database &db, qint64 id, int n)
{
    QueryDataset question(QStringLiteral("qryQuestSelect"));
    question.setDatabase(&db);
    question.refresh(selection::oneQuestion(id));
    study::Answer a = study::Answer::forCurrentRow(question);
    const QString correct = study::loadTexts(db, id).value_or(study::QuestionTexts{}).correct;
    a.chosen = n % 3 ? correct : QStringLiteral("エ");
    a.judgement = study::judge(a.chosen, correct);
    a.seconds = 30 + n % 90;
    a.at = QDateTime(kToday, QTime(9, 0).addSecs(n * 40), QTimeZone("Asia/Tokyo"));
    return a;
}

void benchHistory(int answers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::WriteTimes made;
    const Millis making = millisOf([&] { made = bench::writeDatabase(path, kQuestions, answers); });
    std::printf("\n%d questions, %d answers: generated in %s (history %.0f, statistics %.0f, review memory %.0f ms)\n",
                kQuestions, answers, shown(making).constData(), made.history, made.statistics, made.review);

    {
        auto db = Database::openExisting(path);
        TableDataset history(schema::kAnswerTable);
        history.setDatabase(db.get());
        history.open();

        QList<Millis> store, memory, page;
        for (int n = 0; n < 51; ++n) {
            const study::Answer answer = answerTo(*db, 1 + (n * 97) % kQuestions, n);
            Stopwatch watch;
            const study::RecordedAnswer recorded = study::recordAnswer(*db, history, answer);
            const Millis stored = watch.elapsed();
            // What the review page reads again after an answer: the count, the due list and the chart.
            Stopwatch reading;
            const int due = review::dueCount(*db, kToday);
            const QList<review::DueRow> rows = review::dueRows(*db, kToday);
            const QList<int> ahead = review::dueAhead(*db, kToday);
            (void)due;
            (void)ahead;
            const Millis read = reading.elapsed();
            // The memory's own part of the answer, measured alone on the same question.
            Millis moved;
            db->transaction([&] {
                const review::ReviewedAnswer a{answer.id, answer.judgement.right, answer.seconds, kToday};
                Stopwatch own;
                const review::Applied applied = review::applyAnswer(*db, a);
                moved = own.elapsed();
                review::restoreMemory(*db, answer.id, applied.before);
            });
            if (n == 0) {
                std::printf("  due today: %lld questions\n", qint64(rows.size()));
                continue; // the first answer also warms the caches
            }
            store << stored;
            memory << moved;
            page << read;
        }
        std::printf("  one answer stored: %s median of 50; of which the review memory moved %s\n",
                    shown(median(store)).constData(), shown(median(memory)).constData());
        std::printf("  review page figures read whole (count, due list, next 30 days: start-up, a new day): %s median of 50\n",
                    shown(median(page)).constData());

        const Millis examDay = millisOf([&] {
            const stats::Forecast today = stats::forecastOf(*db);
            const review::ExamDayData data = review::ExamDayData::load(*db);
            (void)data.forecast(today, kToday.addDays(60));
        });
        const review::ExamDayData data = review::ExamDayData::load(*db);
        const stats::Forecast today = stats::forecastOf(*db);
        QList<Millis> computes;
        for (int i = 0; i < 20; ++i)
            computes << millisOf([&] { (void)data.forecast(today, kToday.addDays(60)); });
        std::printf("  exam-day forecast: loaded and computed %s; computed again after an answer %s median of 20\n",
                    shown(examDay).constData(), shown(median(computes)).constData());
    }

    if (answers >= 1000000) {
        {
            auto db = Database::openExisting(path);
            db->transaction([&] {
                db->exec(Statement("DROP TABLE review_state"));
                db->exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(schema::kReviewVersion - 1)));
            });
        }
        int reports = 0;
        const Millis upgrade = millisOf([&] { Database::openExisting(path, [&](int, int) { ++reports; }); });
        std::printf("  upgrade step replaying the existing history: %s, %d progress reports\n",
                    shown(upgrade).constData(), reports);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    review::installUpgradeStep(); // the upgrade step replays the history
    return bench::runEachSize(argc, argv, {1000, 100000, 1000000}, benchHistory);
}
