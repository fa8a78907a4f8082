// Prints what measuring and fitting the one model of a right answer costs at 5,000 questions and a
// growing history: reading the history in time order, one walk that scores every answer, and the fit of
// the 21 memory weights (with the held-out figures it reports).
//   build/bench/bench_fit            # 10k, 100k and 1M answers
//   build/bench/bench_fit 1000000    # only the sizes given
#include "benchdb.h"

#include "core/forecast/fit.h"
#include "core/forecast/history.h"
#include "core/storage/database.h"
#include "timing.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirevo;
using bench::Millis;
using bench::millisOf;

namespace {

constexpr int kQuestions = 5000;

QByteArray shown(const Millis &m)
{
    return QStringLiteral("%1 ms (cpu %2)").arg(m.wall, 0, 'f', 0).arg(m.cpu, 0, 'f', 0).toUtf8();
}

void benchFit(int answers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::writeDatabase(path, kQuestions, answers);
    const std::unique_ptr<Database> db = Database::openExisting(path);

    std::vector<forecast::HistoryAnswer> history;
    const Millis reading = millisOf([&] { history = forecast::readHistory(*db); });
    forecast::WalkScores scores;
    const Millis walking = millisOf([&] { scores = forecast::walkModel(history, memory::kDefaultWeights); });
    forecast::FitReport report;
    const Millis fitting = millisOf([&] { report = forecast::fitWeights(history); });

    std::printf("%d answers (%zu read):\n", answers, history.size());
    std::printf("  read the history in time order   %s\n", shown(reading).constData());
    std::printf("  walk: every answer scored         %s  (log loss %.4f)\n", shown(walking).constData(),
                scores.all.logLoss());
    std::printf("  fit the 21 weights                %s  (held-out log loss %.4f -> %.4f over %d)\n",
                shown(fitting).constData(), report.heldOutDefault, report.heldOutFitted, report.heldOutAnswers);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runEachSize(argc, argv, {10000, 100000, 1000000}, benchFit);
}
