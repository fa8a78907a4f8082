// Prints what the records pages cost on large histories: the answer history export at 100,000 answers
// (and 1,000,000), the answer history page opened on 1,000,000 answers with the process's memory, and one
// answer's row appended with the page open, at a small and at a large history.
//   build/bench/bench_history                 # the figures above
//   build/bench/bench_history --export N      # only the export, at N answers
//   build/bench/bench_history --pages         # only the page
//   build/bench/bench_history --page DB       # (internal) opens the page on DB in a fresh process
#include "benchdb.h"
#include "timing.h"

#include "core/session/studysession.h"
#include "core/stats/csvexports.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/stats/historypage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace mirevo;

namespace {

// The process's resident memory now and at its peak, in MB.
std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return {rss, peak};
}

QString generate(const QTemporaryDir &dir, int answers)
{
    const QString path = dir.filePath(QStringLiteral("history-%1.db").arg(answers));
    bench::writeDatabase(path, 5000, answers);
    return path;
}

QVariantMap oneAnswer(int i)
{
    return {{QStringLiteral("EXAM_NAME"), QStringLiteral("2023年プロマネ1")}, {QStringLiteral("NUMBER"), 1},
            {QStringLiteral("ID"), 1 + i % 5000}, {QStringLiteral("MIS"), i % 2},
            {QStringLiteral("ans_time"), QStringLiteral("00:01:35")}};
}

// In a fresh process: open the database and the history page on it, as start-up does, and show it.
int openPage(const QString &path)
{
    // The fonts and the style are loaded once per process, whatever the page: load them first.
    {
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        StudySession none(QString(), clock);
        CsvSaveDialog dialog;
        HistoryPage warm(none, dialog);
        warm.show();
        warm.grab();
    }
    const auto before = residentMb();
    const bench::Stopwatch watch;
    FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    StudySession session(path, clock);
    session.adopt(Database::openExisting(path));
    Database *db = session.database();
    TableDataset &answers = session.tblAnsRecord();
    answers.open();
    CsvSaveDialog dialog;
    HistoryPage page(session, dialog);
    page.resize(1262, 920);
    page.showAnswerCount(answers.recordCount());
    answers.last();
    page.show();
    page.grab(); // the first paint, with the newest rows in view
    const auto [wall, cpu] = watch.elapsed();
    const auto after = residentMb();
    std::printf("history page open, %d answers:       %8.1f ms wall %8.1f ms cpu\n", answers.recordCount(), wall, cpu);
    std::printf("  process memory: %.1f MB before, %.1f MB after, %.1f MB peak\n", before.first, after.first,
                after.second);

    // One answer's row with the page shown: the cost must not grow with the history.
    const int appends = 200;
    int i = 0;
    const bench::Millis append = bench::bestOf(
        [&] {
            db->transaction([&] {
                for (int k = 0; k < appends; ++k)
                    answers.append(oneAnswer(i++));
            });
            QCoreApplication::processEvents();
        },
        1);
    std::fflush(stdout);
    std::printf("  append one row with the page shown:   %8.3f ms wall %8.3f ms cpu (mean of %d)\n",
                append.wall / appends, append.cpu / appends, appends);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--page"))
        return openPage(args[2]);

    QTemporaryDir dir;
    QList<int> exportSizes{100000, 1000000};
    QList<int> pageSizes{1000, 1000000};
    if (args.size() == 3 && args[1] == QStringLiteral("--export")) { // only the export, at one size
        exportSizes = {args[2].toInt()};
        pageSizes.clear();
    }
    if (args.size() == 2 && args[1] == QStringLiteral("--pages")) // only the page, at both sizes
        exportSizes.clear();
    for (const int answers : std::as_const(exportSizes)) {
        const QString path = generate(dir, answers);
        auto db = Database::openExisting(path);
        const QString out = dir.filePath(QStringLiteral("history.csv"));
        const bench::Millis exported = bench::bestOf([&] { stats::exportAnswerHistory(*db, out); });
        std::printf("answer history export, %7d answers: %8.1f ms wall %8.1f ms cpu, %.1f MB written\n", answers,
                    exported.wall, exported.cpu, QFileInfo(out).size() / 1048576.0);
        std::fflush(stdout);
        db.reset();
        QFile::remove(out);
    }
    for (const int answers : std::as_const(pageSizes)) {
        const QString path = exportSizes.contains(answers) ? dir.filePath(QStringLiteral("history-%1.db").arg(answers))
                                                           : generate(dir, answers);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--page"), path});
        child.waitForFinished(-1);
    }
    return 0;
}
