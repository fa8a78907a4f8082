// Prints what the learner waits for with a long history: every selection button of the menu, start-up
// until the window is painted, and the peak memory of a start-up, at 5,000 questions with an empty
// history and with 1,000,000 answers. Run offscreen: QT_QPA_PLATFORM=offscreen bench/bench_selection [answers]
//
// Start-up and memory are measured in fresh child processes (this program with --startup DB), so that
// one measurement's caches and heap do not colour the next.
#include "benchdb.h"

#include "core/storage/clock.h"
#include "ui/app/tform1.h"
#include "timing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace mirevo;

namespace {

// The learner's "now" for every run: the history's last day.
const QDateTime kNow(QDate(2024, 5, 1), QTime(21, 0));

qint64 peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Child: one start-up until the window is painted; prints "milliseconds peak-kB".
int startup(const QString &path)
{
    FixedClock clock(kNow);
    QElapsedTimer timer;
    timer.start();
    TForm1 window(path, clock);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.grab(); // everything visible painted once
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %lld\n", ms, peakKilobytes());
    return 0;
}

struct Startup
{
    double ms = 1e18;
    qint64 peakKb = 0;
};

// The best of a few child runs (time), and the largest peak seen (memory).
Startup measureStartup(const QString &path, int runs = 5)
{
    Startup best;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup"), path});
        child.waitForFinished(120000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 2) {
            std::fprintf(stderr, "start-up run failed: %s\n", child.readAllStandardError().constData());
            continue;
        }
        best.ms = std::min(best.ms, figures[0].toDouble());
        best.peakKb = std::max(best.peakKb, figures[1].toLongLong());
    }
    return best;
}

// The work and the events it leaves behind (repaints, layouts) together.
template<typename Work>
double bestMillis(Work &&work, int repeat = 3)
{
    return bench::millis([&] {
        work();
        QCoreApplication::processEvents();
    }, repeat);
}

void choose(QWidget *root, const char *group, int index)
{
    auto *box = root->findChild<QGroupBox *>(QString::fromLatin1(group));
    box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).at(index)->setChecked(true);
}

QAbstractButton *button(QWidget *root, const char *name)
{
    return root->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

int itemCount(QWidget *root, const char *group)
{
    return int(root->findChild<QGroupBox *>(QString::fromLatin1(group))
                   ->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)
                   .size());
}

// Every choice of one button's panel; prints each and returns the slowest.
double clickEveryChoice(QWidget *window, const char *name, const QList<const char *> &groups)
{
    QList<int> sizes;
    for (const char *g : groups)
        sizes << itemCount(window, g);
    QList<int> at(groups.size(), 0);
    double worst = 0;
    for (;;) {
        QString choice;
        for (int g = 0; g < groups.size(); ++g) {
            choose(window, groups[g], at[g]);
            choice += QStringLiteral(" %1=%2").arg(QString::fromLatin1(groups[g])).arg(at[g]);
        }
        const double ms = bestMillis([&] { button(window, name)->click(); });
        worst = std::max(worst, ms);
        std::printf("  %-9s%-28s %8.2f ms\n", name, qPrintable(choice), ms);
        int g = int(groups.size()) - 1;
        while (g >= 0 && ++at[g] == sizes[g])
            at[g--] = 0;
        if (g < 0)
            break;
    }
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--startup")
        return startup(args[2]);

    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures appear as they are measured
    const int answers = args.size() > 1 ? args[1].toInt() : 1000000;
    const int questions = 5000;
    // A folder given as the second argument keeps the databases for the next run (they are the same
    // every time); without one they live in a temporary folder.
    QTemporaryDir temporary;
    const QDir dir(args.size() > 2 ? args[2] : temporary.path());
    const QString empty = dir.filePath(QStringLiteral("bench-empty.db"));
    const QString full = dir.filePath(QStringLiteral("bench-%1.db").arg(answers));
    QElapsedTimer made;
    made.start();
    for (const auto &[path, count] : {std::pair{empty, 0}, std::pair{full, answers}})
        if (!QFile::exists(path))
            bench::writeDatabase(path, questions, count);
    std::printf("questions %d, answers %d (databases written in %.1f s)\n\n", questions, answers,
                made.nsecsElapsed() / 1e9);

    const Startup none = measureStartup(empty);
    const Startup many = measureStartup(full);
    std::printf("start-up, window painted:   empty history %8.1f ms   %d answers %8.1f ms   ratio %.2f (target <= 1.3)\n",
                none.ms, answers, many.ms, many.ms / none.ms);
    std::printf("peak memory of a start-up:  empty history %8.1f MB   %d answers %8.1f MB   ratio %.2f (target <= 1.2)\n\n",
                none.peakKb / 1024.0, answers, many.peakKb / 1024.0, double(many.peakKb) / double(none.peakKb));

    FixedClock clock(kNow);
    TForm1 window(full, clock);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    QWidget *w = &window;
    struct Panel
    {
        const char *button;
        QList<const char *> groups;
    };
    // The filter panels with a chosen exam, category and search text.
    for (const char *list : {"cbxExamSelect2", "cbxCategorySelect2", "cbxCategorySelect"})
        w->findChild<QComboBox *>(QString::fromLatin1(list))->setCurrentIndex(1);
    w->findChild<QLineEdit *>(QStringLiteral("edtQuestChar"))->setText(QStringLiteral("問問"));
    const QList<Panel> panels{{"Button8", {"rgpAll"}},          {"Button9", {"rgpExam"}},
                              {"Button10", {"rgpCategory"}},    {"Button6", {"rgpExamCate"}},
                              {"Button19", {"rgpQuestChar"}},   {"Button32", {"rgpAllM1", "rgpRand"}},
                              {"Button7", {"rgpMistake"}},      {"Button18", {"rgpCRate"}},
                              {"Button28", {"rgpCorM", "rgpCount"}}};
    // Answering with the long history: the history page's grid takes one more row each time, on the
    // study page and then with the history page in view.
    auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto *letters = w->findChild<QComboBox *>(QStringLiteral("cbxAns"));
    auto answerOne = [&] {
        letters->setCurrentIndex(0);
        button(w, "Button1")->click();
        QCoreApplication::processEvents();
    };
    button(w, "Button8")->click();
    pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    std::printf("\none answer, study page shown:          %8.2f ms\n", bestMillis([&] {
                    answerOne();
                    button(w, "Button2")->click();
                }, 5));
    std::printf("history page brought into view:        %8.2f ms\n", bestMillis([&] {
                    pages->setCurrentIndex(1);
                    QCoreApplication::processEvents();
                    pages->setCurrentIndex(3);
                    w->grab();
                }, 3));
    pages->setCurrentIndex(0);
    QCoreApplication::processEvents();

    std::printf("\nselection buttons (best of 3 per choice, target <= 50 ms; all questions <= 20 ms):\n");
    QList<QPair<const char *, double>> worst;
    for (const Panel &panel : panels)
        worst.append({panel.button, clickEveryChoice(w, panel.button, panel.groups)});
    std::printf("\nslowest choice per button:\n");
    for (const auto &[name, ms] : worst)
        std::printf("  %-9s %8.2f ms\n", name, ms);

    return 0;
}
