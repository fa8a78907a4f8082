#include "generator.h"

#include "core/bank/bankdomain.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/study/marks.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace mirevo::bench {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    appendBigEndian(png, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    appendBigEndian(png, crc32(body));
}

// A real grey-scale PNG of noise, about 20 kB, so a page that shows it decodes a figure of the usual size.
// The noise is made once per file; each figure changes a few of its bytes so no two are alike.
constexpr int kFigureWidth = 150, kFigureHeight = 135;

QByteArray figureNoise(QRandomGenerator &random)
{
    QByteArray raw((kFigureWidth + 1) * kFigureHeight, '\0');
    for (int y = 0; y < kFigureHeight; ++y)
        for (int x = 1; x <= kFigureWidth; ++x) // byte 0 of each line: no filter
            raw[y * (kFigureWidth + 1) + x] = char(random.bounded(256));
    return raw;
}

QByteArray figure(QRandomGenerator &random, const QByteArray &noise)
{
    const int width = kFigureWidth, height = kFigureHeight;
    QByteArray raw = noise;
    for (int i = 0; i < 16; ++i)
        raw[random.bounded(height) * (width + 1) + 1 + random.bounded(width)] = char(random.bounded(256));
    QByteArray ihdr;
    appendBigEndian(ihdr, width);
    appendBigEndian(ihdr, height);
    ihdr.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", qCompress(raw, 1).mid(4)); // qCompress prefixes the length to a zlib stream
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QString text(const QString &phrase, int length)
{
    QString out;
    while (out.size() < length)
        out += phrase;
    out.truncate(length);
    return out;
}

void run(QSqlQuery &query)
{
    if (!query.exec())
        throw DbError(query.lastError().text());
}

} // namespace

GeneratorTimes generateDatabase(const QString &path, const GeneratorOptions &options)
{
    GeneratorTimes times;
    auto db = Database::createNew(path);
    QRandomGenerator random(options.seed);
    const QStringList keywords{"WBS", "EVM", "リスク管理", "品質管理", "調達", "ステークホルダ", "アジャイル",
                               "クリティカルパス", "見積り", "変更管理", "SLA", "監査証跡", "暗号化", "正規化"};
    // A file made for measuring needs no protection against a crash while it is written: no journal and
    // no waiting for the disk until it is complete.
    db->exec(Statement("PRAGMA journal_mode=MEMORY"));
    db->exec(Statement("PRAGMA synchronous=OFF"));
    db->transaction([&] {
        QElapsedTimer timer;
        timer.start();
        // The bank: one statement prepared once and executed for every question.
        QSqlQuery insert(db->handle());
        if (!insert.prepare(QStringLiteral(
                "INSERT INTO qbpm (ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                "QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT,QUEST_FIG,EXPLAIN_FIG) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
            throw DbError(insert.lastError().text());
        const QByteArray noise = figureNoise(random);
        const QStringList &exams = examNames();
        const QList<MiddleCategory> &categories = middleCategories();
        for (int id = 1; id <= options.questions; ++id) {
            const MiddleCategory &c = categories[random.bounded(categories.size())];
            const bool withFigure = options.figureEvery > 0 && id % options.figureEvery == 0;
            insert.bindValue(0, id);
            insert.bindValue(1, exams[(id - 1) % exams.size()]);
            insert.bindValue(2, (id - 1) / exams.size() + 1);
            insert.bindValue(3, c.number);
            insert.bindValue(4, c.name);
            insert.bindValue(5, c.large);
            insert.bindValue(6, keywords[random.bounded(keywords.size())]);
            insert.bindValue(7, text(QStringLiteral("プロジェクトの計画において、次の記述のうち最も適切なものはどれか。"),
                                     150 + random.bounded(200)));
            insert.bindValue(8, QStringLiteral("ア　%1\nイ　%1\nウ　%1\nエ　%1")
                                    .arg(text(QStringLiteral("作業を分解して管理する。"), 20 + random.bounded(30))));
            insert.bindValue(9, kLetters[random.bounded(4)]);
            insert.bindValue(10, text(QStringLiteral("この問題では、各選択肢の記述を順に検討する。"),
                                      300 + random.bounded(500)));
            insert.bindValue(11, text(QStringLiteral("要点を押さえておくこと。"), 40 + random.bounded(80)));
            insert.bindValue(12, withFigure ? QVariant(figure(random, noise)) : QVariant(QMetaType(QMetaType::QByteArray)));
            insert.bindValue(13, QVariant(QMetaType(QMetaType::QByteArray)));
            run(insert);
        }
        times.bank = timer.nsecsElapsed() / 1e6;

        // The history in one statement: the trigger's per-row work is left out while writing, and the
        // statistics are counted once afterwards, as the upgrade step counts an existing history. The
        // question, mark, day and time of each answer come from integer hashes of its number, so the
        // file is the same on every run.
        timer.restart();
        schema::dropStatistics(*db);
        if (options.answers > 0) {
            db->exec(Statement(R"(
                WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<:last),
                a AS (SELECT i,
                             1+((i*2654435761+:seed*97) % 4294967291) % :questions AS id,
                             ((i*40503+:seed2*7919) % 65521) % 100 AS roll,
                             date(:first,'+'||(i*:days/:answers)||' days') AS day,
                             28800+(i*37 % 43200) AS sec
                      FROM n)
                INSERT INTO "qbpm:qbrecord" (EXAM_NAME,NUMBER,CATEGORY,category_number,CATEGORY_main,KEYWORD,
                                             ANS,HANTEI,DATE_TIME,ID,MIS,study_date,ans_time)
                SELECT q.EXAM_NAME,q.NUMBER,q.CATEGORY,q.category_number,q.category_main,q.KEYWORD,
                       CASE WHEN a.roll < 20+(a.id%5)*8 THEN 'イ' ELSE q.CORRECT END,
                       CASE WHEN a.roll < 20+(a.id%5)*8 THEN :wrong ELSE :right END,
                       a.day||' '||time(a.sec,'unixepoch'),
                       q.ID,
                       CASE WHEN a.roll < 20+(a.id%5)*8 THEN 1 ELSE 0 END,
                       a.day,
                       time(5+(a.i*13 % 170),'unixepoch')
                FROM a JOIN qbpm q ON q.ID=a.id ORDER BY a.i)")
                           .bind(":last", options.answers - 1)
                           .bind(":seed", options.seed)
                           .bind(":seed2", options.seed)
                           .bind(":questions", options.questions)
                           .bind(":first", timetext::storeDate(options.firstDay))
                           .bind(":days", options.days)
                           .bind(":answers", options.answers)
                           .bind(":wrong", kWrong)
                           .bind(":right", kRight));
            // Each question's last mark and day are those of its latest answer.
            db->exec(Statement(R"(
                UPDATE qbpm SET (HANTEI,study_date)=(
                    SELECT r.HANTEI,r.study_date FROM "qbpm:qbrecord" r
                    WHERE r.rowid=(SELECT max(rowid) FROM "qbpm:qbrecord" WHERE ID=qbpm.ID))
                WHERE ID IN (SELECT ID FROM "qbpm:qbrecord"))"));
        }
        times.history = timer.nsecsElapsed() / 1e6;

        timer.restart();
        schema::buildStatistics(*db);
        times.statistics = timer.nsecsElapsed() / 1e6;
    });
    db->exec(Statement("PRAGMA journal_mode=WAL"));
    db->exec(Statement("PRAGMA synchronous=FULL"));
    return times;
}

} // namespace mirevo::bench
