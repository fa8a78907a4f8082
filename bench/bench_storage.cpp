// Prints how long the storage layer takes on a bank of 5,000 questions and a history of 100,000
// answers: opening the answer table, refreshing the selection query, and reading a page of history; then
// what start-up and shut-down add to keep the file safe: the checks on opening, the checkpoint and the
// daily backup.
#include "core/selection/statements.h"
#include "core/storage/backup.h"
#include "core/storage/database.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace mirevo;
using bench::millis;

// Builds its own database in a temporary folder, then times one storage operation after another on
// that same file, printing each figure as it is taken. The order matters: the history is read
// before a row is appended, and the file is closed before it is opened again. The bank and history
// are written outside the timed parts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = Database::createNew(dir.filePath(QStringLiteral("bench.db")));
    const int questions = 5000, answers = 100000;
    // One transaction for the whole fill, as otherwise SQLite would commit each of the 5,000
    // question inserts separately.
    db->transaction([&] {
        // The figures alone come to 5,000 x 20,000 bytes, about 100 MB, which the daily backup
        // later has to copy.
        for (int id = 1; id <= questions; ++id)
            db->exec(Statement("INSERT INTO qbpm (ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                               "QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT,QUEST_FIG) VALUES "
                               "(:id,'2023年プロマネ1',:n,14,'プロジェクトマネジメント','プロジェクトマネジメント','WBS',"
                               ":q,'ア\nイ\nウ\nエ','ア','解説','ポイント',zeroblob(20000))")
                         .bind(":id", id)
                         .bind(":n", id % 25 + 1)
                         .bind(":q", QString(400, QChar(u'問'))));
        // No column list is given, so the selected values must stay in the table's column order.
        // Every third answer is wrong, with × and 1 together: i=3 gives ×, question 4 and
        // 2024-01-04. Each question gets 20 answers.
        db->exec(Statement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<:answers) "
                           "INSERT INTO \"qbpm:qbrecord\" SELECT '2023年プロマネ1',1,'プロジェクトマネジメント',14,"
                           "'プロジェクトマネジメント','WBS','ア',CASE WHEN i%3 THEN '○' ELSE '×' END,"
                           "'2024-05-01 10:00:00',1+i%:questions,CASE WHEN i%3 THEN 0 ELSE 1 END,"
                           "date('2024-01-01','+'||(i%300)||' days'),'00:00:30' FROM n")
                     .bind(":answers", answers)
                     .bind(":questions", questions));
    });

    QueryDataset selection(QStringLiteral("qryQuestSelect"));
    selection.setDatabase(db.get());
    TableDataset history(schema::kAnswerTable);
    history.setDatabase(db.get());

    std::printf("questions %d (20 kB figure each), answers %d\n", questions, answers);
    std::printf("selection query refresh, all questions:  %8.2f ms\n",
                millis([&] { selection.refresh(selection::allQuestions()); }));
    std::printf("answer table open (row keys):            %8.2f ms\n", millis([&] { history.open(); }));
    // Reads rows 99,744 to 99,999, so it must run while the table holds exactly the generated
    // answers. The time includes opening the table again.
    std::printf("read the last 256 history rows:          %8.2f ms\n", millis([&] {
                    history.open();
                    for (int row = answers - 256; row < answers; ++row)
                        history.value(row, 0);
                }));
    std::printf("append one answer row:                   %8.2f ms\n", millis([&] {
                    history.append({{schema::answer::kId, 1}, {schema::answer::kMis, 0}});
                }));
    std::printf("checkpoint the log into the file:        %8.2f ms\n", millis([&] { db->checkpoint(); }));
    // The path is taken while the database object still exists. After the reset, selection and
    // history must not be used, since they were given a pointer to that object.
    const QString path = db->path();
    db.reset();
    std::printf("open existing, tables and columns checked:%8.2f ms\n",
                millis([&] { db = Database::openExisting(path); }));
    int day = 0;
    // Each repeat passes the next date, starting at 2024-05-01, so no two runs ask for the same
    // day's backup.
    std::printf("daily backup (a whole copy):             %8.2f ms\n",
                millis([&] { backup::makeDaily(path, QDate(2024, 5, 1).addDays(day++)); }, 3));
    std::printf("database file:                           %8.2f MB\n", QFileInfo(path).size() / 1e6);
    return 0;
}
