// Prints what the study calendar costs at a small and a large history: reading its figures (the 53 weeks
// and every day studied), one answer's move, the selection a click on a day applies, and the run log page
// brought into view and painted in the real window.
//   build/bench/bench_calendar [answers...]    # default 1000 1000000
#include "benchdb.h"
#include "timing.h"

#include "core/selection/statements.h"
#include "core/stats/studycalendar.h"
#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "ui/runlog/runlogpage.h"
#include "ui/runlog/studycalendarview.h"
#include "ui/app/tform1.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;

namespace {

// The generated history ends on this day; the calendar's 53 weeks are full of answers.
const QDateTime kNow(QDate(2024, 5, 1), QTime(21, 30), QTimeZone::utc());

void measure(const QString &path, int answers)
{
    {
        auto db = Database::openExisting(path);
        QList<bench::Millis> loads;
        stats::StudyCalendar calendar;
        for (int i = 0; i < 20; ++i)
            loads << bench::millisOf([&] { calendar.load(*db, kNow.date()); });
        const bench::Millis load = bench::median(loads);
        QList<bench::Millis> moves;
        for (int i = 0; i < 50; ++i)
            moves << bench::millisOf([&] { calendar.applyAnswer(*db, kNow.date()); });
        const bench::Millis move = bench::median(moves);
        QueryDataset selection(QStringLiteral("qryQuestSelect"));
        selection.setDatabase(db.get());
        int selected = 0;
        const bench::Millis click = bench::bestOf([&] {
            selection.refresh(selection::answeredOn(kNow.date().addDays(-1)));
            selected = selection.recordCount();
        });
        std::printf("%9d answers: calendar read %6.2f ms wall %6.2f cpu (median of 20), one answer's day %6.3f ms "
                    "(median of 50), a day's %d questions selected %6.1f ms wall %6.1f cpu (best of 3)\n",
                    answers, load.wall, load.cpu, move.wall, selected, click.wall, click.cpu);
    }

    FixedClock clock(kNow);
    TForm1 window(path, clock);
    window.show();
    QCoreApplication::processEvents();
    auto *page = window.page<RunLogPage>();
    auto *view = page->findChild<StudyCalendarView *>(QStringLiteral("calStudy"));
    const bench::Millis open = bench::millisOf([&] {
        window.PageControl1()->setCurrentWidget(page);
        page->grab();
    });
    const bench::Millis paint = bench::bestOf([&] { view->grab(); }, 5);
    std::printf("%9d answers: run log page brought into view and painted %6.1f ms wall %6.1f cpu; the calendar "
                "painted alone %5.2f ms (best of 5)\n",
                answers, open.wall, open.cpu, paint.wall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 1000000};
    QTemporaryDir dir;
    for (const int answers : std::as_const(sizes)) {
        const QString path = dir.filePath(QStringLiteral("calendar-%1.db").arg(answers));
        bench::writeDatabase(path, 5000, answers);
        measure(path, answers);
    }
    return 0;
}
