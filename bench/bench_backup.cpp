// Prints what the day's backup costs the learner at 5,000 questions and 1,000,000 answers: start-up until
// the window is painted on the first start of a day (the copy still to make) against a later start that
// day, how long the copy then runs beside the window, and the whole answer (解答 pressed, stored, every
// view moved) while a copy runs against no copy.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_backup [answers] [folder]
// A folder keeps the generated database for the next run. Start-ups run in fresh child processes
// (this program with --startup DB), so that one run's caches and heap do not colour the next.
#include "benchdb.h"
#include "timing.h"

#include "core/session/studysession.h"
#include "core/storage/backup.h"
#include "core/storage/clock.h"
#include "ui/app/tform1.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

using namespace mirevo;
using bench::median;

namespace {

constexpr int kStarts = 5;
constexpr int kAnswers = 30;

// The evening of the generated history's last day, in Japan.
QDateTime benchNow()
{
    return QDateTime(QDate(2024, 5, 1), QTime(20, 0), QTimeZone("Asia/Tokyo"));
}

// Child: one start-up until the window is painted, then until the day's copy is through; prints
// "painted-ms copy-ms" (copy-ms 0 when the day's copy was there).
int startup(const QString &path)
{
    FixedClock clock(benchNow());
    QElapsedTimer timer;
    timer.start();
    TForm1 window(path, clock);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.grab(); // everything visible painted once
    QCoreApplication::processEvents();
    const double painted = timer.nsecsElapsed() / 1e6;
    QTest::qWait(50); // the copy starts right after the first paint
    QElapsedTimer copy;
    copy.start();
    const bool copying = window.session().backupRunning();
    while (window.session().backupRunning())
        QTest::qWait(5);
    std::printf("%.1f %.1f\n", painted, copying ? copy.nsecsElapsed() / 1e6 + 50 : 0.0);
    window.close();
    return 0;
}

struct Starts
{
    QList<double> painted;
    QList<double> copy;
};

Starts measureStarts(const QString &path, bool firstOfTheDay)
{
    Starts starts;
    for (int i = 0; i < kStarts; ++i) {
        if (firstOfTheDay)
            QDir(backup::folderFor(path)).removeRecursively();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), path});
        child.waitForFinished(300000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 2) {
            std::fprintf(stderr, "start-up run failed: %s\n", child.readAllStandardError().constData());
            continue;
        }
        starts.painted << figures[0].toDouble();
        starts.copy << figures[1].toDouble();
    }
    return starts;
}

struct AnswerTimes
{
    QList<double> ms;
    int duringCopy = 0;
};

// The learner's way: choose a letter and press 解答 on the study page, then 次問題. With withCopy the day's
// copy is started first and answers go on while it runs (those given while it ran are counted).
AnswerTimes answers(const QString &path, FixedClock &clock, bool withCopy)
{
    QDir(backup::folderFor(path)).removeRecursively();
    TForm1 window(path, clock);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    // Let the copy the window starts itself run out, then make the one to answer beside.
    while (window.session().backupRunning())
        QTest::qWait(5);
    QDir(backup::folderFor(path)).removeRecursively();
    window.PageControl1()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto *letters = window.findChild<QComboBox *>(QStringLiteral("cbxAns"));
    auto *button1 = window.findChild<QPushButton *>(QStringLiteral("Button1"));
    auto *button2 = window.findChild<QPushButton *>(QStringLiteral("Button2"));

    AnswerTimes times;
    if (withCopy) {
        // A session of its own starts the copy: the window's one has run already today.
        backup::DailyJob job(path, clock.today());
        job.start();
        while (job.isRunning() && times.ms.size() < 400) {
            letters->setCurrentIndex(times.ms.size() % 4);
            times.ms << bench::millisOf([&] {
                button1->click();
                QCoreApplication::processEvents();
            }).wall;
            button2->click();
            clock.advance(20'000);
        }
        times.duringCopy = int(times.ms.size());
        job.wait();
    } else {
        for (int i = 0; i < kAnswers; ++i) {
            letters->setCurrentIndex(i % 4);
            times.ms << bench::millisOf([&] {
                button1->click();
                QCoreApplication::processEvents();
            }).wall;
            button2->click();
            clock.advance(20'000);
        }
    }
    window.close();
    return times;
}

double maxOf(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    messages::setSink([](QMessageBox::Icon, const QString &text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--startup"))
        return startup(args[2]);

    const int size = args.size() > 1 ? args[1].toInt() : 1000000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? args[2] : temporary.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("backup-%1.db").arg(size));
    if (!QFileInfo::exists(path)) {
        QElapsedTimer made;
        made.start();
        bench::writeDatabase(path, 5000, size);
        std::printf("generated %d answers in %.0f ms\n", size, made.nsecsElapsed() / 1e6);
    }
    std::printf("5,000 questions, %d answers, database %.0f MB\n", size, QFileInfo(path).size() / 1e6);

    const Starts first = measureStarts(path, true);
    const Starts later = measureStarts(path, false);
    if (first.painted.isEmpty() || later.painted.isEmpty())
        return 1;
    std::printf("start-up until painted, first of the day: %.0f ms median (best %.0f); the copy then ran %.0f ms "
                "median beside the window\n",
                median(first.painted), *std::min_element(first.painted.begin(), first.painted.end()),
                median(first.copy));
    std::printf("start-up until painted, later that day:   %.0f ms median (best %.0f)\n", median(later.painted),
                *std::min_element(later.painted.begin(), later.painted.end()));
    std::printf("first / later start: %.2fx (median)\n", median(first.painted) / median(later.painted));

    FixedClock clock(benchNow());
    const AnswerTimes quiet = answers(path, clock, false);
    const AnswerTimes copying = answers(path, clock, true);
    std::printf("whole answer, no copy running:  %.1f ms median, %.1f ms max (%lld answers)\n", median(quiet.ms),
                maxOf(quiet.ms), qlonglong(quiet.ms.size()));
    if (copying.ms.isEmpty())
        std::printf("whole answer while a copy runs: the copy was through before the first answer\n");
    else
        std::printf("whole answer while a copy runs: %.1f ms median, %.1f ms max (%d answers during the copy)\n",
                    median(copying.ms), maxOf(copying.ms), copying.duringCopy);
    return 0;
}
