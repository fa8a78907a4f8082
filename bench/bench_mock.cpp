// Prints what a mock paper costs at 5,000 questions and a growing history: the draw (the recent papers'
// weights, every question's last answer day, the paper), starting an attempt, one stored choice, and
// scoring a whole paper of 25 answers into the history in one transaction.
//   build/bench/bench_mock             # 1k and 1M answers
//   build/bench/bench_mock 100000      # only the sizes given
#include "benchdb.h"

#include "core/mock/mockattempt.h"
#include "core/mock/mockdraw.h"
#include "core/stats/forecast.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "timing.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;

namespace {

constexpr int kQuestions = 5000;

void run(int answers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::writeDatabase(path, kQuestions, answers);
    auto db = Database::openExisting(path);
    TableDataset history(schema::kAnswerTable);
    history.setDatabase(db.get());
    history.open();
    FixedClock clock(QDateTime(QDate(2025, 1, 1), QTime(9, 0), QTimeZone("Asia/Tokyo")));
    const auto weights = stats::PaperWeights::load(*db).paperQuestions;

    QList<double> draws, starts, choices, scorings;
    for (int round = 0; round < 7; ++round) {
        QList<mock::PaperQuestion> paper;
        draws << bench::millis([&] { paper = mock::drawPaper(*db, weights, round); }, 1);
        std::optional<mock::MockAttempt> attempt;
        starts << bench::millis([&] { attempt = mock::MockAttempt::start(*db, clock, paper, 0.5); }, 1);
        for (int p = 1; p <= attempt->size(); ++p) {
            clock.advance(60'000);
            choices << bench::millis([&] { attempt->choose(p, p % 4 ? QStringLiteral("ア") : QStringLiteral("イ")); }, 1);
        }
        scorings << bench::millis([&] {
            attempt->finish([&](const QList<study::Answer> &batch, const std::function<void()> &also) {
                study::recordAnswers(*db, history, batch, also);
            });
        }, 1);
    }
    std::printf("%9d answers: draw %.2f ms, start %.2f ms, one choice %.2f ms, scoring 25 answers %.2f ms (medians)\n",
                answers, bench::median(draws), bench::median(starts), bench::median(choices), bench::median(scorings));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runEachSize(argc, argv, {1000, 1000000}, run);
}
