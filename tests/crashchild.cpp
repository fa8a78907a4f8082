// The answering learner of the crash test: records answers through the program's own answer recording,
// as fast as it can, and reports each one on stdout once recordAnswer has returned (it is committed).
// The test kills this process at random moments.
//
//   crashchild <database> <round> <questions>
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/review/reviewstate.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstdio>

using namespace mirevo;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int round = args[2].toInt();
    const int questions = args[3].toInt();
    try {
        auto db = Database::openExisting(args[1]);
        TableDataset answers(schema::kAnswerTable);
        answers.setDatabase(db.get());
        answers.open();
        QRandomGenerator random(quint32(round) + 1);
        // Each answer has its own moment, so the test can find it in the history.
        const QDateTime base(QDate(2024, 5, 1), QTime(0, 0), QTimeZone("Asia/Tokyo"));
        for (int i = 0;; ++i) {
            study::Answer answer;
            answer.id = random.bounded(1, questions + 1);
            answer.examName = QStringLiteral("2023年プロマネ1");
            answer.number = int(answer.id);
            answer.category = QStringLiteral("プロジェクトマネジメント");
            answer.categoryNumber = 14;
            answer.categoryMain = QStringLiteral("プロジェクトマネジメント");
            answer.chosen = kLetters[random.bounded(4)];
            answer.judgement = study::judge(answer.chosen, QStringLiteral("ア"));
            answer.seconds = i % 100;
            answer.at = base.addSecs(qint64(round) * 100000 + i);
            study::recordAnswer(*db, answers, answer);
            std::printf("%lld %s\n", answer.id, qPrintable(timetext::storeDateTime(answer.at)));
            std::fflush(stdout);
        }
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
