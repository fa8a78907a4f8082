// The learner's merge of the crash test: brings OTHER into TARGET through the program's own merge and
// reports each step of its progress on stdout as "done total" (the last step comes just before the
// commit). The test kills this process at random steps.
//
//   mergechild <target> <other>
#include "core/merge/merge.h"
#include "core/storage/database.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    try {
        auto db = Database::openExisting(args[1]);
        const QDateTime now(QDate(2024, 5, 1), QTime(21, 0), QTimeZone("Asia/Tokyo"));
        merge::mergeFrom(*db, args[2], now, [](qint64 done, qint64 total) {
            std::printf("%lld %lld\n", done, total);
            std::fflush(stdout);
        });
    } catch (const merge::Refused &refused) {
        std::fprintf(stderr, "%s\n", qPrintable(refused.text()));
        return 1;
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
