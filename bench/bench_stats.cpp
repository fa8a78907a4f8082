// Prints what the statistics cost at 5,000 questions and a growing history: one answer stored with every
// rate result read again and the menu panel's counts moved; the upgrade step that counts an existing
// history once; and the core's start-up work (open, the four rate results, the panel's counts).
//   build/bench/bench_stats            # 1k, 100k and 1M answers
//   build/bench/bench_stats 100000     # only the sizes given
#include "benchdb.h"

#include "reference.h"
#include "core/selection/statements.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/ratestatements.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "timing.h"

#include <QCoreApplication>
#include <QFile>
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

// "12.3 ms (cpu 4.5)"
QByteArray shown(const Millis &m)
{
    const int digits = m.wall < 100 ? 2 : 0;
    return QStringLiteral("%1 ms (cpu %2)").arg(m.wall, 0, 'f', digits).arg(m.cpu, 0, 'f', digits).toUtf8();
}

// The four rate results as the window holds them.
struct RateViews
{
    QueryDataset questions{QStringLiteral("qryQuestCRate")};
    QueryDataset categories{QStringLiteral("qryMcatCRate")};
    QueryDataset exams{QStringLiteral("qryExamCRate")};
    QueryDataset days{QStringLiteral("qryAnsDateCRate")};

    explicit RateViews(Database &db)
    {
        for (QueryDataset *d : {&questions, &categories, &exams, &days})
            d->setDatabase(&db);
    }
    stats::RateDatasets all() { return {questions, categories, exams, days}; }
    void refresh(stats::QuestionRateOrder order)
    {
        stats::loadRates(all(), order);
        days.last();
    }
    // What an answer changed, moved into place.
    void apply(const study::RecordedAnswer &recorded)
    {
        stats::applyAnswer(all(), recorded.rowid);
        days.last();
    }
};

study::Answer answerTo(Database &db, qint64 id, int n)
{
    // The question's fields as the study page takes them from its selection's current row.
    QueryDataset question(QStringLiteral("qryQuestSelect"));
    question.setDatabase(&db);
    question.refresh(selection::oneQuestion(id));
    study::Answer a = study::Answer::forCurrentRow(question);
    const QString correct = study::loadTexts(db, id).value_or(study::QuestionTexts{}).correct;
    a.chosen = n % 3 ? correct : QStringLiteral("エ");
    a.judgement = study::judge(a.chosen, correct);
    a.seconds = 30;
    // A day after the generated history, so the first answer adds a day row.
    a.at = QDateTime(QDate(2025, 1, 1), QTime(9, 0).addSecs(n * 40), QTimeZone("Asia/Tokyo"));
    return a;
}

// Opening the file and filling everything the window shows from the statistics.
Millis startUp(const QString &path)
{
    return millisOf([&] {
        auto db = Database::openExisting(path);
        RateViews views(*db);
        views.refresh(stats::QuestionRateOrder::StartUp);
        const stats::LastAnswerCounts counts = stats::LastAnswerCounts::load(*db);
        (void)counts;
    });
}

void benchHistory(int answers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::WriteTimes made;
    const Millis making = millisOf([&] { made = bench::writeDatabase(path, kQuestions, answers); });
    std::printf("\n%d questions, %d answers: generated in %s (bank %.0f, history %.0f, statistics %.0f ms)\n",
                kQuestions, answers, shown(making).constData(), made.bank, made.history, made.statistics);

    QList<Millis> startUps;
    for (int i = 0; i < 5; ++i)
        startUps << startUp(path);
    std::printf("  start-up (open, four rate results, panel counts): %s median of 5\n", shown(median(startUps)).constData());

    {
        auto db = Database::openExisting(path);
        TableDataset history(schema::kAnswerTable);
        history.setDatabase(db.get());
        history.open();
        RateViews views(*db);
        views.refresh(stats::QuestionRateOrder::StartUp);
        stats::LastAnswerCounts counts = stats::LastAnswerCounts::load(*db);

        QList<Millis> store, reread, all;
        for (int n = 0; n < 51; ++n) {
            const study::Answer answer = answerTo(*db, 1 + (n * 97) % kQuestions, n);
            Stopwatch watch;
            const study::RecordedAnswer recorded = study::recordAnswer(*db, history, answer);
            const Millis stored = watch.elapsed();
            views.apply(recorded);
            counts.apply(recorded);
            const Millis total = watch.elapsed();
            if (n == 0)
                continue; // the first answer also warms the caches
            store << stored;
            reread << total - stored;
            all << total;
        }
        std::printf("  one answer: %s median of 50; of which storing %s, four rate results patched and\n"
                    "    panel counts moved %s\n",
                    shown(median(all)).constData(), shown(median(store)).constData(), shown(median(reread)).constData());

        // What re-running the grouped statements over the whole history would cost instead.
        const Millis grouped = millisOf([&] {
            for (const Statement &s : {stats::reference::questionRates(stats::QuestionRateOrder::AfterAnswer),
                                       stats::reference::categoryRates(), stats::reference::examRates(),
                                       stats::reference::dayRates()}) {
                QSqlQuery q = db->exec(s);
                while (q.next()) {
                }
            }
            (void)stats::reference::lastAnswerCounts(*db);
        });
        std::printf("  for comparison, the four grouped statements and 72 counts over the history: %s\n",
                    shown(grouped).constData());
    }

    if (answers >= 1000000) {
        {
            auto db = Database::openExisting(path);
            db->transaction([&] {
                schema::dropStatistics(*db);
                db->exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(schema::kStatisticsVersion - 1)));
            });
        }
        const Millis upgrade = millisOf([&] { Database::openExisting(path); });
        std::printf("  upgrade step counting the existing history: %s\n", shown(upgrade).constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runEachSize(argc, argv, {0, 1000, 100000, 1000000}, benchHistory);
}
