// Prints what the window's statistics views cost at 5,000 questions and a growing answer history: one
// answer's refresh of every view (four rate grids, both charts, the menu panel's 96 figures), the whole
// answer as the learner presses 解答, the undo of an answer, and the start-up with every view filled.
//   build/bench/bench_views                 # 1k, 100k and 1M answers
//   build/bench/bench_views 100000          # only the sizes given
#include "benchdb.h"
#include "timing.h"

#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/study/answering.h"
#include "ui/app/tform1.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

using namespace mirevo;

namespace {

constexpr int kAnswers = 60;
constexpr int kStarts = 5;

using bench::median;

// One run of work, wall time.
template<typename Work>
double millisOf(Work &&work)
{
    return bench::millisOf(work).wall;
}

// The evening of the generated history's last day, in Japan.
QDateTime benchNow()
{
    return QDateTime(QDate(2024, 5, 1), QTime(20, 0), QTimeZone("Asia/Tokyo"));
}

QString makeDatabase(const QTemporaryDir &dir, int answers)
{
    const QString path = dir.filePath(QStringLiteral("views-%1.db").arg(answers));
    const double ms = millisOf([&] { bench::writeDatabase(path, 5000, answers); });
    std::printf("  generated %d answers in %.0f ms\n", answers, ms);
    return path;
}

// The window shown with every view filled, and the events that follow handled.
double startUp(const QString &path, const Clock &clock)
{
    std::unique_ptr<TForm1> window;
    const double ms = millisOf([&] {
        window = std::make_unique<TForm1>(path, clock);
        window->show();
        QApplication::processEvents();
    });
    window->close();
    return ms;
}

void answers(const QString &path, FixedClock &clock, int history)
{
    TForm1 window(path, clock);
    window.show();
    // The page with both grids and the daily chart is the one on screen while the views refresh.
    window.PageControl1()->setCurrentIndex(6);
    QApplication::processEvents();

    QueryDataset &selection = window.session().qryQuestSelect();
    QList<double> views, viewsCpu, whole;
    for (int i = 0; i < kAnswers; ++i) {
        selection.moveTo((i * 97) % selection.recordCount());
        study::Answer answer = study::Answer::forCurrentRow(selection);
        answer.chosen = i % 3 ? QStringLiteral("ア") : QStringLiteral("イ");
        answer.judgement.right = i % 3 != 0; // two right of three
        answer.seconds = 20;
        answer.at = clock.now();
        clock.advance(30'000);
        const bench::Millis spent = bench::millisOf([&] {
            window.session().recordAnswer(answer);
            QApplication::processEvents();
        });
        views << spent.wall;
        viewsCpu << spent.cpu;
    }
    // The learner's way: choose a letter and press 解答 on the study page (storing included).
    window.PageControl1()->setCurrentIndex(1);
    auto *letters = window.findChild<QComboBox *>(QStringLiteral("cbxAns"));
    auto *button1 = window.findChild<QPushButton *>(QStringLiteral("Button1"));
    auto *button2 = window.findChild<QPushButton *>(QStringLiteral("Button2"));
    for (int i = 0; i < kAnswers / 3; ++i) {
        letters->setCurrentIndex(i % 4);
        whole << millisOf([&] {
            button1->click();
            QApplication::processEvents();
        });
        button2->click();
    }
    std::printf("%9d answers: answer stored through the session, every view refreshed %.2f ms median (max %.2f, "
                "cpu %.2f); the whole answer %.2f ms median\n",
                history, median(views), *std::max_element(views.begin(), views.end()), median(viewsCpu), median(whole));
    // Taking this run's answers back, newest first (Ctrl+Z): each costs about what an answer costs.
    QList<double> undos, undosCpu;
    while (window.session().canUndo()) {
        const bench::Millis spent = bench::millisOf([&] {
            window.session().undoLastAnswer();
            QApplication::processEvents();
        });
        undos << spent.wall;
        undosCpu << spent.cpu;
    }
    std::printf("%9d answers: one answer taken back, every view refreshed %.2f ms median (max %.2f, cpu %.2f)\n",
                history, median(undos), *std::max_element(undos.begin(), undos.end()), median(undosCpu));
    window.close();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    messages::setSink([](QMessageBox::Icon, const QString &text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    const QList<int> sizes = bench::sizesFrom(argc, argv, {1000, 100000, 1000000});

    QTemporaryDir dir;
    FixedClock clock(benchNow());
    std::printf("5,000 questions; views of the window offscreen\n");

    const QString empty = makeDatabase(dir, 0);
    QList<double> emptyStarts;
    for (int i = 0; i < kStarts; ++i)
        emptyStarts << startUp(empty, clock);
    const double emptyStart = median(emptyStarts);
    std::printf("%9d answers: start-up with every view filled %.1f ms median\n", 0, emptyStart);

    for (int size : std::as_const(sizes)) {
        const QString path = makeDatabase(dir, size);
        QList<double> starts;
        for (int i = 0; i < kStarts; ++i)
            starts << startUp(path, clock);
        std::printf("%9d answers: start-up with every view filled %.1f ms median (%.2fx the empty history)\n",
                    size, median(starts), median(starts) / emptyStart);
        answers(path, clock, size);
        QFile::remove(path);
    }
    return 0;
}
