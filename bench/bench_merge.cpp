// Prints what bringing another computer's learning data in costs, with 5,000 questions: a file of N answers
// merged into another of the same size whose answers are all different (the kept statistics moved by the
// trigger row by row, or counted again), the same file merged again (nothing new), a few new answers into
// a long history, and the confirmation's dry run.
//   build/bench/bench_merge                  # 1,000,000 answers on each side
//   build/bench/bench_merge 100000 [folder]  # another size; a folder keeps the generated files
//   build/bench/bench_merge 1000000 folder main   # only the dry run, all new, and nothing new
#include "benchdb.h"

#include "core/merge/merge.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;
using bench::Millis;
using bench::Stopwatch;

namespace {

constexpr int kQuestions = 5000;
// After every generated answer (a merge refuses answers more than a day ahead of its clock).
const QDateTime kNow(QDate(2024, 5, 2), QTime(21, 0), QTimeZone("Asia/Tokyo"));

QByteArray shown(const Millis &m)
{
    return QStringLiteral("%1 s (cpu %2 s)").arg(m.wall / 1000, 0, 'f', 2).arg(m.cpu / 1000, 0, 'f', 2).toUtf8();
}

QByteArray number(qint64 n)
{
    return QLocale(QLocale::English).toString(n).toUtf8();
}

// A generated file, made once per folder.
QString generated(const QString &folder, const QString &name, int answers, const std::function<void(Database &)> &change = {})
{
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo::exists(path))
        return path;
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    bench::writeDatabase(part, kQuestions, answers);
    if (change) {
        auto db = Database::openExisting(part);
        change(*db);
        db->checkpoint();
    }
    QFile::rename(part, path);
    return path;
}

// A fresh copy of the target for one merge, without the backups the last merge left.
QString freshTarget(const QString &source, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("qbpm.db"));
    QFile::copy(source, path);
    return path;
}

void run(const char *what, const QString &targetSource, const QString &other, const QString &work,
         merge::StatisticsWay way = merge::StatisticsWay::Auto)
{
    const QString target = freshTarget(targetSource, work);
    auto db = Database::openExisting(target);
    // When each part ended: the checks, the search for what is new and the copy of the target (the last
    // busy step), the start of the transaction (the first step with a total), the appending and
    // recounting (the last step).
    double copied = 0, found = 0, appended = 0;
    int calls = 0;
    Stopwatch watch;
    const merge::Counts counts = merge::mergeFrom(*db, other, kNow, [&](qint64 done, qint64 total) {
        ++calls;
        if (total == 0)
            copied = watch.elapsed().wall;
        else if (found == 0)
            found = watch.elapsed().wall;
        if (total > 0 && done == total)
            appended = watch.elapsed().wall;
    }, way).counts;
    const Millis all = watch.elapsed();
    std::printf("%-42s %s  (answers +%s, runs +%s, marks %s; checks, search and copy %.1f s, until the first slice %.1f s, "
                "append and count %.1f s, commit %.1f s; %d progress steps)\n",
                what, shown(all).constData(), number(counts.answers).constData(), number(counts.runs).constData(),
                number(counts.questions).constData(), copied / 1000, (found - copied) / 1000,
                (appended - found) / 1000, (all.wall - appended) / 1000, calls);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int answers = args.size() > 1 ? args[1].toInt() : 1000000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? args[2] : temporary.path();
    QDir().mkpath(folder);

    Stopwatch making;
    const QString target = generated(folder, QStringLiteral("target-%1.db").arg(answers), answers);
    // The other computer's history: as many answers, each 17 seconds later than here, so none is the same.
    const QString other = generated(folder, QStringLiteral("other-%1.db").arg(answers), answers, [](Database &db) {
        db.exec(Statement(QStringLiteral("UPDATE %1 SET DATE_TIME=datetime(DATE_TIME,'+17 seconds'),"
                                         "study_date=date(datetime(DATE_TIME,'+17 seconds'))")
                              .arg(schema::kAnswerTable)));
        db.exec(Statement(QStringLiteral("UPDATE %1 SET START_DATE_TIME=datetime(START_DATE_TIME,'+17 seconds')").arg(schema::kRunTable)));
    });
    // A few new answers: the target's own history with the last 1,000 answers moved by a second.
    const QString few = generated(folder, QStringLiteral("few-%1.db").arg(answers), answers, [](Database &db) {
        db.exec(Statement(QStringLiteral("UPDATE %1 SET DATE_TIME=datetime(DATE_TIME,'+1 seconds'),"
                                         "study_date=date(datetime(DATE_TIME,'+1 seconds')) "
                                         "WHERE rowid>(SELECT max(rowid)-1000 FROM %1)")
                              .arg(schema::kAnswerTable)));
    });
    std::printf("files of %s answers ready in %.1f s (%.0f MB each)\n", number(answers).constData(),
                making.elapsed().wall / 1000, QFileInfo(target).size() / 1e6);
    std::fflush(stdout);
    const bool all = args.value(3) != u"main";
    const QString work = QDir(folder).filePath(QStringLiteral("work"));

    {
        const QString path = freshTarget(target, work);
        auto db = Database::openExisting(path);
        Stopwatch watch;
        const merge::Counts counts = merge::preview(*db, other, kNow);
        std::printf("%-42s %s  (%s)\n", "dry run (the confirmation's counts)", shown(watch.elapsed()).constData(),
                    merge::countsText(counts).toUtf8().constData());
        std::fflush(stdout);
    }
    run("all new, chosen way", target, other, work);
    if (all) {
        run("all new, statistics counted again", target, other, work, merge::StatisticsWay::Recount);
        run("all new, statistics through the trigger", target, other, work, merge::StatisticsWay::Trigger);
        run("1,000 new, chosen way", target, few, work);
        run("1,000 new, statistics counted again", target, few, work, merge::StatisticsWay::Recount);
    }
    run("the same file again (nothing new)", target, target, work);
    QDir(work).removeRecursively();
    return 0;
}
