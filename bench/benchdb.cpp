#include "benchdb.h"

#include "core/bank/bankdomain.h"
#include "core/review/reviewstate.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "timing.h"

#include <QSqlQuery>

namespace mirevo::bench {

namespace {

// The history, its questions' last-answer marks and days, and one run a day over the same three years.
void writeHistory(Database &db, int questions, int answers)
{
    // Integer hashes of the answer's number stand in for random numbers, so every run writes the same
    // file. The product of two uniform draws makes low IDs frequent and high IDs rare.
    const int answered = std::max(1, questions - 200);
    db.exec(Statement(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<:answers), "
                "h(i,a,b,c) AS (SELECT i,(i*2654435761)%4294967296,((i+7)*2246822519)%4294967296,"
                "((i+13)*3266489917)%4294967296 FROM n), "
                "g(i,id,c) AS (SELECT i,1+((a%:answered)*(b%:answered))/:answered,c FROM h) "
                "INSERT INTO %1 SELECT q.EXAM_NAME,q.NUMBER,q.CATEGORY,q.category_number,q.category_main,"
                "q.KEYWORD,CASE WHEN (g.c/7)%100<(g.id*37)%80+5 "
                "THEN substr('アイウエ',1+(instr('アイウエ',q.CORRECT)+g.c%3)%4,1) ELSE q.CORRECT END,"
                "CASE WHEN (g.c/7)%100<(g.id*37)%80+5 THEN '×' ELSE '○' END,"
                "date('2021-05-02','+'||((g.i-1)*1095/:answers)||' days')||' '||"
                "time((g.i*7919)%86400,'unixepoch'),"
                "g.id,CASE WHEN (g.c/7)%100<(g.id*37)%80+5 THEN 1 ELSE 0 END,"
                "date('2021-05-02','+'||((g.i-1)*1095/:answers)||' days'),"
                "time(5+(g.c/11)%170,'unixepoch') "
                "FROM g JOIN qbpm q ON q.ID=g.id ORDER BY g.i")
                          .arg(schema::kAnswerTable))
                .bind(":answers", answers)
                .bind(":answered", answered));
    // The last answer's row found from the history's ID index alone, then read once.
    db.exec(Statement(QStringLiteral("UPDATE qbpm SET (HANTEI,study_date)=(SELECT HANTEI,study_date FROM %1 "
                                     "WHERE rowid=(SELECT max(rowid) FROM %1 r WHERE r.ID=qbpm.ID))")
                          .arg(schema::kAnswerTable)));
    db.exec(Statement(QStringLiteral("WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k+1 FROM d WHERE k<1094) "
                                     "INSERT INTO %1 SELECT date('2021-05-02','+'||k||' days')||' 20:00:00',"
                                     "date('2021-05-02','+'||k||' days')||' 21:00:00','01:00:00',"
                                     "date('2021-05-02','+'||k||' days'),3600 FROM d")
                          .arg(schema::kRunTable)));
}

} // namespace

WriteTimes writeDatabase(const QString &path, int questions, int answers)
{
    WriteTimes times;
    auto db = Database::createNew(path);
    const QStringList &exams = examNames();
    const QList<MiddleCategory> &categories = middleCategories();
    // A file made for measuring needs no protection against a crash while it is written: no journal on
    // disk and no waiting for the disk until it is complete.
    db->exec(Statement("PRAGMA journal_mode=MEMORY"));
    db->exec(Statement("PRAGMA synchronous=OFF"));
    db->transaction([&] {
        Stopwatch bank;
        for (int id = 1; id <= questions; ++id) {
            const MiddleCategory &category = categories[id % categories.size()];
            db->exec(Statement("INSERT INTO qbpm (ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                               "CKMARK,QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT,QUEST_FIG) VALUES "
                               "(:id,:exam,:number,:cn,:category,:main,:keyword,:check,:q,:a,:c,:e,:p,:fig)")
                         .bind(":id", id)
                         .bind(":exam", exams[id % exams.size()])
                         .bind(":number", (id / exams.size()) % 25 + 1)
                         .bind(":cn", category.number)
                         .bind(":category", category.name)
                         .bind(":main", category.large)
                         .bind(":keyword", QStringLiteral("キーワード%1").arg(id % 400))
                         .bind(":check", id % 17 == 0 ? QVariant(QStringLiteral("◆")) : QVariant())
                         .bind(":q", QString(300, QChar(u'問')))
                         .bind(":a", QStringLiteral("ア　%1\nイ　%1\nウ　%1\nエ　%1").arg(QString(25, QChar(u'選'))))
                         .bind(":c", QString(QStringLiteral("アイウエ")[id % 4]))
                         .bind(":e", QString(500, QChar(u'解')))
                         .bind(":p", QString(80, QChar(u'要')))
                         .bind(":fig", id % 3 == 0 ? QVariant(QByteArray(20000, '\x7f')) : QVariant()));
        }
        times.bank = bank.elapsed().wall;
        // The statistics kept per answer are counted once after the history is written, not row by row,
        // as the upgrade step counts an existing history.
        Stopwatch history;
        schema::dropStatistics(*db);
        if (answers > 0)
            writeHistory(*db, questions, answers);
        times.history = history.elapsed().wall;
        Stopwatch statistics;
        schema::buildStatistics(*db);
        times.statistics = statistics.elapsed().wall;
        Stopwatch review;
        review::rebuild(*db);
        times.review = review.elapsed().wall;
    });
    db->exec(Statement("ANALYZE"));
    db->exec(Statement("PRAGMA journal_mode=WAL"));
    db->exec(Statement("PRAGMA synchronous=FULL"));
    return times;
}

} // namespace mirevo::bench
