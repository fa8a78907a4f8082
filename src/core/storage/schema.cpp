#include "core/storage/schema.h"

#include "core/storage/database.h"

#include <QSqlQuery>

namespace mirevo::schema {

QString questionColumns()
{
    return QStringLiteral("ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                          "HANTEI,CKMARK,study_date,QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT");
}

QString listColumns()
{
    return QStringLiteral("ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,HANTEI,CKMARK,study_date");
}

QStringList bankFields()
{
    return {QStringLiteral("ID"),          QStringLiteral("EXAM_NAME"),   QStringLiteral("NUMBER"),
            QStringLiteral("category_number"), QStringLiteral("CATEGORY"), QStringLiteral("category_main"),
            QStringLiteral("KEYWORD"),     QStringLiteral("QUEST_STATE"), QStringLiteral("QUEST_FIG"),
            QStringLiteral("ANSWER"),      QStringLiteral("CORRECT"),     QStringLiteral("EXPLAIN_STATE"),
            QStringLiteral("EXPLAIN_FIG"), QStringLiteral("POINT")};
}

QStringList answerFields()
{
    return {QStringLiteral("EXAM_NAME"), QStringLiteral("NUMBER"),    QStringLiteral("CATEGORY"),
            QStringLiteral("category_number"), QStringLiteral("CATEGORY_main"), QStringLiteral("KEYWORD"),
            QStringLiteral("ANS"),       QStringLiteral("HANTEI"),    QStringLiteral("DATE_TIME"),
            QStringLiteral("ID"),        QStringLiteral("MIS"),       QStringLiteral("study_date"),
            QStringLiteral("ans_time")};
}

namespace {

// Dates are ISO texts ("2024-05-01"), date-times "2024-05-01 13:45:10" in local wall-clock time, times
// of day "01:02:03". The learner's three fields of a question come before the long texts and figures so
// that scans over them never touch a figure's overflow pages.
const char *const kCreateV1[] = {
    R"(CREATE TABLE qbpm (
        ID              INTEGER PRIMARY KEY,
        EXAM_NAME       TEXT NOT NULL,
        NUMBER          INTEGER NOT NULL,
        category_number INTEGER NOT NULL,
        CATEGORY        TEXT NOT NULL,
        category_main   TEXT NOT NULL,
        KEYWORD         TEXT,
        HANTEI          TEXT,
        CKMARK          TEXT,
        study_date      TEXT,
        QUEST_STATE     TEXT,
        ANSWER          TEXT,
        CORRECT         TEXT,
        EXPLAIN_STATE   TEXT,
        POINT           TEXT,
        QUEST_FIG       BLOB,
        EXPLAIN_FIG     BLOB))",
    R"(CREATE TABLE "qbpm:qbrecord" (
        EXAM_NAME       TEXT,
        NUMBER          INTEGER,
        CATEGORY        TEXT,
        category_number INTEGER,
        CATEGORY_main   TEXT,
        KEYWORD         TEXT,
        ANS             TEXT,
        HANTEI          TEXT,
        DATE_TIME       TEXT,
        ID              INTEGER,
        MIS             INTEGER,
        study_date      TEXT,
        ans_time        TEXT))",
    R"(CREATE INDEX "qbpm:qbrecord_id" ON "qbpm:qbrecord"(ID, MIS))",
    R"(CREATE TABLE "qbpm:gcount" (
        START_DATE_TIME TEXT,
        END_DATE_TIME   TEXT,
        STUDY_TIME      TEXT,
        STUDY_DATE      TEXT,
        STUDY_SEC       INTEGER))",
};

// Upgrade steps: steps()[i] brings a database of version i+1 to version i+2. Each runs in one
// transaction with the version it reaches, so an interrupted upgrade leaves a whole earlier version;
// nothing the learner stored is dropped or recreated.
const QList<QStringList> &steps()
{
    static const QList<QStringList> all{
        // 2: indexes for what the question selections filter and sort on. Figures and long texts make
        // question rows large, so a scan of the whole table is what these spare.
        {
            QStringLiteral("CREATE INDEX qbpm_exam ON qbpm(EXAM_NAME DESC, NUMBER)"),
            QStringLiteral("CREATE INDEX qbpm_category ON qbpm(CATEGORY)"),
            QStringLiteral("CREATE INDEX qbpm_category_main ON qbpm(category_main, category_number)"),
            QStringLiteral("CREATE INDEX qbpm_hantei ON qbpm(HANTEI, study_date)"),
            QStringLiteral("CREATE INDEX qbpm_ckmark ON qbpm(CKMARK)"),
            QStringLiteral("CREATE INDEX qbpm_points ON qbpm(category_number, KEYWORD)"),
        },
        // 3: the learner's own choices, one value per name (the exam date).
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)"),
        },
    };
    return all;
}

int userVersion(Database &db)
{
    return db.scalar(Statement("PRAGMA user_version")).toInt();
}

void setUserVersion(Database &db, int version)
{
    db.exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(version)));
}

void runSteps(Database &db, int from)
{
    for (int version = from; version < kVersion; ++version) {
        db.transaction([&] {
            for (const QString &sql : steps()[version - 1])
                db.exec(Statement(sql));
            setUserVersion(db, version + 1);
        });
    }
}

} // namespace

void create(Database &db)
{
    db.transaction([&] {
        for (const char *sql : kCreateV1)
            db.exec(Statement(sql));
        setUserVersion(db, 1);
    });
    // A new file takes the same steps as an old one, so both end with the same schema.
    runSteps(db, 1);
}

static DbError newerVersion(Database &db, int version)
{
    return DbError(QStringLiteral("このデータベースは新しい版のMirevoで作られています (版 %1)").arg(version),
                   DbFault::Newer, db.path());
}

void upgrade(Database &db)
{
    const int version = userVersion(db);
    if (version > kVersion)
        throw newerVersion(db, version);
    // Version 0 is a file whose tables were made by hand with the same columns: mark it as version 1.
    if (version < 1)
        setUserVersion(db, 1);
    runSteps(db, std::max(version, 1));
}

bool needsUpgrade(Database &db)
{
    return userVersion(db) < kVersion;
}

void verify(Database &db)
{
    const QVariant n = db.scalar(Statement(
        "SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name) IN "
        "('qbpm','qbpm:qbrecord','qbpm:gcount')"));
    if (n.toInt() != 3)
        throw DbError(QStringLiteral("Mirevoのデータベースではありません (問題表・解答記録表・起動記録表がありません): %1")
                          .arg(db.path()),
                      DbFault::Foreign, db.path());
    // A newer version may have changed the tables; say so rather than call the file foreign.
    const int version = userVersion(db);
    if (version > kVersion)
        throw newerVersion(db, version);
    const QStringList runFields{QStringLiteral("START_DATE_TIME"), QStringLiteral("END_DATE_TIME"),
                                QStringLiteral("STUDY_TIME"), QStringLiteral("STUDY_DATE"),
                                QStringLiteral("STUDY_SEC")};
    const QList<QPair<QString, QStringList>> tables{
        {QStringLiteral("qbpm"), bankFields() + QStringList{QStringLiteral("HANTEI"), QStringLiteral("CKMARK"),
                                                            QStringLiteral("study_date")}},
        {QStringLiteral("qbpm:qbrecord"), answerFields()},
        {QStringLiteral("qbpm:gcount"), runFields}};
    for (const auto &[table, fields] : tables) {
        QSqlQuery query = db.exec(Statement("SELECT lower(name) FROM pragma_table_info(:table)")
                                      .bind(QStringLiteral(":table"), table));
        QStringList present;
        while (query.next())
            present << query.value(0).toString();
        QStringList missing;
        for (const QString &field : fields)
            if (!present.contains(field.toLower()))
                missing << field;
        if (!missing.isEmpty())
            throw DbError(QStringLiteral("Mirevoのデータベースではありません (表 %1 に列 %2 がありません): %3")
                              .arg(table, missing.join(u','), db.path()),
                          DbFault::Foreign, db.path());
    }
}

} // namespace mirevo::schema
