#include "core/storage/schema.h"

#include "core/storage/database.h"

#include <QSqlQuery>

#include <algorithm>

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
            QStringLiteral("EXPLAIN_FIG"), QStringLiteral("POINT"),  QStringLiteral("SOURCE")};
}

const Columns &answerColumns()
{
    static const Columns columns{answer::kExamName, answer::kNumber,   answer::kCategory, answer::kCategoryNumber,
                                 answer::kCategoryMain, answer::kKeyword, answer::kAns,   answer::kHantei,
                                 answer::kDateTime, answer::kId,       answer::kMis,      answer::kStudyDate,
                                 answer::kAnsTime};
    return columns;
}

const Columns &runColumns()
{
    static const Columns columns{run::kStartDateTime, run::kEndDateTime, run::kStudyTime, run::kStudyDate,
                                 run::kStudySec};
    return columns;
}

QStringList answerFields()
{
    QStringList names;
    for (const Column &column : answerColumns())
        names << column.name();
    return names;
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

// The statistics kept per answer. Each summary is keyed by the history row's own values (a bank update
// may later change a question's exam, category or keyword, but its old answers keep their group), with
// the column names the history spells, so the rate statements read them under the same names. A key may
// be null, so rows are matched with IS, never through a unique constraint (SQLite lets nulls repeat).
// ansa counts rows with an id and misa sums MIS like count(ID) and sum(MIS) do: null while every MIS
// of the group is null.
const char *const kStatisticsTables[] = {
    R"(CREATE TABLE stat_question (
        ID INTEGER, EXAM_NAME TEXT, NUMBER INTEGER, CATEGORY TEXT, KEYWORD TEXT,
        ansa INTEGER NOT NULL, misa INTEGER))",
    R"(CREATE INDEX stat_question_id ON stat_question(ID))",
    R"(CREATE TABLE stat_category (
        category_number INTEGER, CATEGORY_main TEXT, CATEGORY TEXT, ansa INTEGER NOT NULL, misa INTEGER))",
    R"(CREATE TABLE stat_exam (EXAM_NAME TEXT, ansa INTEGER NOT NULL, misa INTEGER))",
    R"(CREATE TABLE stat_day (study_date TEXT, ansa INTEGER NOT NULL, misa INTEGER))",
    R"(CREATE INDEX stat_day_date ON stat_day(study_date))",
    R"(CREATE TABLE question_counts (
        ID INTEGER PRIMARY KEY, answers INTEGER NOT NULL, wrongs INTEGER NOT NULL))",
};

// The four summaries and the history columns that key their groups.
struct Summary
{
    const char *table;
    const char *keys;
};
const Summary kSummaries[] = {
    {"stat_question", "ID,EXAM_NAME,NUMBER,CATEGORY,KEYWORD"},
    {"stat_category", "category_number,CATEGORY_main,CATEGORY"},
    {"stat_exam", "EXAM_NAME"},
    {"stat_day", "study_date"},
};

// Runs inside the statement that appends a history row, so the summaries commit or roll back with it.
// Each summary's group of the new row gains the row (a group seen for the first time is added); ansa
// counts rows with an id and misa adds MIS as count(ID) and sum(MIS) do.
QString statisticsTrigger()
{
    QString body;
    for (const Summary &summary : kSummaries) {
        const QStringList keys = QString::fromLatin1(summary.keys).split(u',');
        QStringList same, values;
        for (const QString &key : keys) {
            same << QStringLiteral("%1 IS NEW.%1").arg(key);
            values << QStringLiteral("NEW.") + key;
        }
        body += QStringLiteral("UPDATE %1 SET ansa=ansa+(NEW.ID IS NOT NULL),"
                               "misa=CASE WHEN NEW.MIS IS NULL THEN misa ELSE coalesce(misa,0)+NEW.MIS END "
                               "WHERE %2;\n"
                               "INSERT INTO %1 (%3,ansa,misa) SELECT %4,(NEW.ID IS NOT NULL),NEW.MIS "
                               "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2);\n")
                    .arg(QLatin1String(summary.table), same.join(QLatin1String(" AND ")), keys.join(u','),
                         values.join(u','));
    }
    body += QStringLiteral("INSERT INTO question_counts (ID,answers,wrongs) "
                           "SELECT NEW.ID,1,coalesce(NEW.MIS,0) WHERE NEW.ID IS NOT NULL "
                           "ON CONFLICT(ID) DO UPDATE SET answers=answers+1,wrongs=wrongs+excluded.wrongs;\n");
    return QStringLiteral("CREATE TRIGGER \"qbpm:qbrecord_statistics\" AFTER INSERT ON \"qbpm:qbrecord\" BEGIN\n%1END")
        .arg(body);
}
// Upgrade steps: steps()[i] brings a database of version i+1 to version i+2. Each runs in one
// transaction with the version it reaches, so an interrupted upgrade leaves a whole earlier version;
// nothing the learner stored is dropped or recreated.
Step &memoryStep()
{
    static Step step;
    return step;
}

QStringList editorSchema()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY, %2 TEXT NOT NULL)")
            .arg(kEditedTable, edited::kEditedAt.name()),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY)").arg(kUnusedTable),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY, %2 TEXT NOT NULL, %3 TEXT NOT NULL)")
            .arg(kMemoTable, memo::kText.name(), memo::kEditedAt.name()),
    };
}

Step statements(const QStringList &sql)
{
    return [sql](Database &db, const Progress &) {
        for (const QString &s : sql)
            db.exec(Statement(s));
    };
}

const QList<Step> &steps()
{
    static const QList<Step> all{
        // 2: indexes for what the question selections filter and sort on. Figures and long texts make
        // question rows large, so a scan of the whole table is what these spare.
        statements({
            QStringLiteral("CREATE INDEX qbpm_exam ON qbpm(EXAM_NAME DESC, NUMBER)"),
            QStringLiteral("CREATE INDEX qbpm_category ON qbpm(CATEGORY)"),
            QStringLiteral("CREATE INDEX qbpm_category_main ON qbpm(category_main, category_number)"),
            QStringLiteral("CREATE INDEX qbpm_hantei ON qbpm(HANTEI, study_date)"),
            QStringLiteral("CREATE INDEX qbpm_ckmark ON qbpm(CKMARK)"),
            QStringLiteral("CREATE INDEX qbpm_points ON qbpm(category_number, KEYWORD)"),
        }),
        // 3: the learner's own choices, one value per name (the exam date).
        statements({
            QStringLiteral("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)"),
        }),
        // 4: the statistics kept per answer, counted once from the history there is (a few seconds at
        // a million answers, so it reports its progress).
        [](Database &db, const Progress &progress) { buildStatistics(db, progress); },
        // 5: the menu's selections list what this index holds, in its order, so they read neither the
        // long texts nor the figures of the question rows.
        statements({
            QStringLiteral("CREATE INDEX IF NOT EXISTS qbpm_list ON qbpm(EXAM_NAME DESC, NUMBER, ID, category_number, CATEGORY, "
                           "category_main, KEYWORD, HANTEI, CKMARK, study_date)"),
            QStringLiteral("ANALYZE qbpm"),
        }),
        // 6: when each question is next due for review, kept per answer; the history there is replayed
        // once in answer order (about a second or two at a million answers, so it reports progress).
        [](Database &db, const Progress &progress) {
            db.exec(Statement("CREATE TABLE IF NOT EXISTS review_state (ID INTEGER PRIMARY KEY, stability REAL NOT NULL, "
                              "difficulty REAL NOT NULL, last_date TEXT NOT NULL, due_date TEXT NOT NULL)"));
            db.exec(Statement("CREATE INDEX IF NOT EXISTS review_state_due ON review_state(due_date)"));
            if (!db.scalar(Statement(R"(SELECT EXISTS (SELECT 1 FROM "qbpm:qbrecord"))")).toBool())
                return;
            if (!memoryStep())
                throw DbError(QStringLiteral("復習の記録を作る手順が組み込まれていないため、このファイルを新しい版に更新できません"));
            memoryStep()(db, progress);
        },
        // 7: mock exam attempts and their questions. A running attempt has no finished time; each choice
        // is stored as it is made with the seconds left, so an attempt resumes where it stood. The
        // unique index on the running attempts' constant lets only one run at a time.
        statements({
            QStringLiteral("CREATE TABLE IF NOT EXISTS mock_attempt ("
                           "id INTEGER PRIMARY KEY,"
                           "started TEXT NOT NULL,"
                           "finished TEXT,"
                           "time_limit INTEGER NOT NULL,"
                           "time_left INTEGER NOT NULL,"
                           "questions INTEGER NOT NULL,"
                           "score INTEGER,"
                           "pass_chance REAL,"
                           "expected_score REAL)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS mock_attempt_running ON mock_attempt((finished IS NULL)) "
                           "WHERE finished IS NULL"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS mock_question ("
                           "attempt INTEGER NOT NULL REFERENCES mock_attempt(id),"
                           "position INTEGER NOT NULL,"
                           "ID INTEGER NOT NULL,"
                           "category_number INTEGER NOT NULL,"
                           "chosen TEXT,"
                           "time_left INTEGER,"
                           "flagged INTEGER NOT NULL DEFAULT 0,"
                           "correct TEXT,"
                           "PRIMARY KEY (attempt, position))"),
        }),
        // 8: the learner's own questions: a source line beside the bank's fields, which questions the learner
        // edited (a bank update keeps them) or set aside, and a memo per question.
        [](Database &db, const Progress &progress) {
            // A column is added only where it is missing: ADD COLUMN has no IF NOT EXISTS.
            if (db.scalar(Statement("SELECT count(*) FROM pragma_table_info('qbpm') WHERE lower(name)='source'")).toInt() == 0)
                db.exec(Statement(QStringLiteral("ALTER TABLE qbpm ADD COLUMN %1 TEXT").arg(question::kSource.name())));
            statements(editorSchema())(db, progress);
        },
        // 9: the questions answered on one day (a click on the study calendar) are found through this index
        // instead of a scan of the whole history.
        // About a second at a million answers: the progress dialog says the program is working.
        [](Database &db, const Progress &progress) {
            if (progress)
                progress(0, 1);
            db.exec(Statement("CREATE INDEX IF NOT EXISTS qbrecord_study_date ON \"qbpm:qbrecord\"(study_date, ID)"));
            if (progress)
                progress(1, 1);
        },
        // 10: a mock paper may be one past exam's questions in their order; its name is kept with the
        // attempt (null: a drawn paper).
        [](Database &db, const Progress &) {
            if (db.scalar(Statement("SELECT count(*) FROM pragma_table_info('mock_attempt') WHERE name='exam_name'")).toInt() == 0)
                db.exec(Statement("ALTER TABLE mock_attempt ADD COLUMN exam_name TEXT"));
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

void runSteps(Database &db, int from, const Progress &progress = {}, int to = kVersion)
{
    for (int version = from; version < to; ++version) {
        db.transaction([&] {
            steps()[version - 1](db, progress);
            setUserVersion(db, version + 1);
        });
    }
}

} // namespace

void setMemoryStep(Step step)
{
    memoryStep() = std::move(step);
}

void create(Database &db)
{
    // A new file takes the same steps as an old one, so both end with the same schema.
    createAt(db, kVersion);
}

void createAt(Database &db, int version)
{
    db.transaction([&] {
        for (const char *sql : kCreateV1)
            db.exec(Statement(sql));
        setUserVersion(db, 1);
    });
    runSteps(db, 1, {}, std::clamp(version, 1, kVersion));
}

static DbError newerVersion(Database &db, int version)
{
    return DbError(QStringLiteral("このデータベースは新しい版のMirevoで作られています (版 %1)").arg(version),
                   DbFault::Newer, db.path());
}

void dropStatistics(Database &db)
{
    // Named in main: an attached database (another computer's file being merged) has the same names.
    db.exec(Statement(R"(DROP TRIGGER IF EXISTS main."qbpm:qbrecord_statistics")"));
    for (const char *table : {"stat_question", "stat_category", "stat_exam", "stat_day", "question_counts"})
        db.exec(Statement(QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(QLatin1String(table))));
}

// A long history is counted a slice of rows at a time, so that progress can be shown while it runs: each
// slice's groups go into a scratch table, and the slices' figures are added up at the end. Adding up keeps
// count(ID) and sum(MIS) as one pass would: a group whose every MIS is null still sums to null.
void buildStatistics(Database &db, const Progress &progress, qint64 rowsPerSlice)
{
    dropStatistics(db);
    for (const char *sql : kStatisticsTables)
        db.exec(Statement(sql));

    QSqlQuery bounds = db.exec(Statement(R"(SELECT min(rowid),max(rowid) FROM "qbpm:qbrecord")"));
    bounds.next();
    const qint64 low = bounds.value(0).toLongLong();
    const qint64 high = bounds.isNull(0) ? low - 1 : bounds.value(1).toLongLong();
    bounds.finish(); // an open read would keep the tables dropped below locked
    rowsPerSlice = std::max<qint64>(rowsPerSlice, 1);
    const int slices = int((high - low + rowsPerSlice) / rowsPerSlice);
    const int total = slices + 1;
    if (progress)
        progress(0, total);

    for (const Summary &summary : kSummaries)
        db.exec(Statement(QStringLiteral("CREATE TEMP TABLE slice_%1 AS SELECT %2,0 AS ansa,0 AS misa FROM %1 LIMIT 0")
                              .arg(QLatin1String(summary.table), QLatin1String(summary.keys))));
    for (int i = 0; i < slices; ++i) {
        const qint64 from = low + i * rowsPerSlice;
        for (const Summary &summary : kSummaries)
            db.exec(Statement(QStringLiteral("INSERT INTO slice_%1 SELECT %2,count(ID),sum(MIS) FROM \"qbpm:qbrecord\" "
                                             "WHERE rowid BETWEEN :from AND :to GROUP BY %2")
                                  .arg(QLatin1String(summary.table), QLatin1String(summary.keys)))
                        .bind(QStringLiteral(":from"), from)
                        .bind(QStringLiteral(":to"), from + rowsPerSlice - 1));
        if (progress)
            progress(i + 1, total);
    }
    for (const Summary &summary : kSummaries) {
        db.exec(Statement(QStringLiteral("INSERT INTO %1 (%2,ansa,misa) SELECT %2,sum(ansa),sum(misa) FROM slice_%1 GROUP BY %2")
                              .arg(QLatin1String(summary.table), QLatin1String(summary.keys))));
        db.exec(Statement(QStringLiteral("DROP TABLE temp.slice_%1").arg(QLatin1String(summary.table))));
    }
    // Per question by id alone, from the per-question groups just counted.
    db.exec(Statement(R"(INSERT INTO question_counts (ID,answers,wrongs)
        SELECT ID,sum(ansa),coalesce(sum(misa),0) FROM stat_question WHERE ID IS NOT NULL GROUP BY ID)"));
    db.exec(Statement(statisticsTrigger()));
    if (progress)
        progress(total, total);
}

// The reverse of the trigger for one row: each summary's group of the row loses it, and a group left with
// no answer is removed, so the summaries equal those of a history that never held the row.
void removeFromStatistics(Database &db, qint64 rowid)
{
    const QString row = QStringLiteral("(SELECT * FROM \"qbpm:qbrecord\" WHERE rowid=:rowid) r");
    for (const Summary &summary : kSummaries) {
        const QStringList keys = QString::fromLatin1(summary.keys).split(u',');
        QStringList same;
        for (const QString &key : keys)
            same << QStringLiteral("%1.%2 IS r.%2").arg(QLatin1String(summary.table), key);
        const QString where = same.join(QLatin1String(" AND "));
        db.exec(Statement(QStringLiteral("UPDATE %1 SET ansa=ansa-(r.ID IS NOT NULL),"
                                         "misa=CASE WHEN r.MIS IS NULL THEN misa ELSE misa-r.MIS END FROM %2 WHERE %3")
                              .arg(QLatin1String(summary.table), row, where))
                    .bind(QStringLiteral(":rowid"), rowid));
        db.exec(Statement(QStringLiteral("DELETE FROM %1 WHERE ansa=0 AND EXISTS (SELECT 1 FROM %2 WHERE %3)")
                              .arg(QLatin1String(summary.table), row, where))
                    .bind(QStringLiteral(":rowid"), rowid));
    }
    db.exec(Statement(QStringLiteral("UPDATE question_counts SET answers=answers-1,wrongs=wrongs-coalesce(r.MIS,0) "
                                     "FROM %1 WHERE question_counts.ID=r.ID").arg(row))
                .bind(QStringLiteral(":rowid"), rowid));
    db.exec(Statement(QStringLiteral("DELETE FROM question_counts WHERE answers=0 AND ID=(SELECT ID FROM \"qbpm:qbrecord\" "
                                     "WHERE rowid=:rowid)"))
                .bind(QStringLiteral(":rowid"), rowid));
}

// The history rows of one question, grouped by a summary's keys with their count(ID) and sum(MIS).
static QString questionGroups(const QString &keys)
{
    return QStringLiteral("(SELECT %1,count(ID) AS a,sum(MIS) AS m FROM \"qbpm:qbrecord\" WHERE ID=:id GROUP BY %1) g").arg(keys);
}

// Adds (sign +1) or takes out (sign -1) every history row of one question in each summary, a group at a
// time, as the trigger and removeFromStatistics do row by row.
static void moveQuestionInStatistics(Database &db, qint64 id, int sign)
{
    for (const Summary &summary : kSummaries) {
        const QString keys = QString::fromLatin1(summary.keys);
        QStringList same;
        for (const QString &key : keys.split(u','))
            same << QStringLiteral("%1.%2 IS g.%2").arg(QLatin1String(summary.table), key);
        const QString where = same.join(QLatin1String(" AND "));
        const QString groups = questionGroups(keys);
        if (sign > 0) {
            db.exec(Statement(QStringLiteral("UPDATE %1 SET ansa=ansa+g.a,misa=CASE WHEN g.m IS NULL THEN misa ELSE coalesce(misa,0)+g.m END "
                                             "FROM %2 WHERE %3")
                                  .arg(QLatin1String(summary.table), groups, where))
                        .bind(QStringLiteral(":id"), id));
            db.exec(Statement(QStringLiteral("INSERT INTO %1 (%2,ansa,misa) SELECT %2,a,m FROM %3 "
                                             "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4)")
                                  .arg(QLatin1String(summary.table), keys, groups, where))
                        .bind(QStringLiteral(":id"), id));
        } else {
            db.exec(Statement(QStringLiteral("UPDATE %1 SET ansa=ansa-g.a,misa=CASE WHEN g.m IS NULL THEN misa ELSE misa-g.m END "
                                             "FROM %2 WHERE %3")
                                  .arg(QLatin1String(summary.table), groups, where))
                        .bind(QStringLiteral(":id"), id));
            db.exec(Statement(QStringLiteral("DELETE FROM %1 WHERE ansa=0 AND EXISTS (SELECT 1 FROM %2 WHERE %3)")
                                  .arg(QLatin1String(summary.table), groups, where))
                        .bind(QStringLiteral(":id"), id));
        }
    }
    // question_counts is keyed by the ID alone, which a move of the rows' keys leaves as it is.
}

void moveQuestionHistory(Database &db, qint64 id, const std::function<void()> &changeRows)
{
    moveQuestionInStatistics(db, id, -1);
    changeRows();
    moveQuestionInStatistics(db, id, +1);
}

void upgrade(Database &db, const Progress &progress)
{
    const int version = userVersion(db);
    if (version > kVersion)
        throw newerVersion(db, version);
    // Version 0 is a file whose tables were made by hand with the same columns: mark it as version 1.
    if (version < 1)
        setUserVersion(db, 1);
    runSteps(db, std::max(version, 1), progress);
}

bool needsUpgrade(Database &db)
{
    return userVersion(db) < kVersion;
}

// The question table's columns as the first version made them: later steps add columns, and an older
// file is checked before it is upgraded.
static QStringList firstQuestionFields()
{
    QStringList fields = bankFields() + QStringList{QStringLiteral("HANTEI"), QStringLiteral("CKMARK"),
                                                    QStringLiteral("study_date")};
    fields.removeAll(question::kSource.name());
    return fields;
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
    QStringList runFields;
    for (const Column &column : runColumns())
        runFields << column.name();
    const QList<QPair<QString, QStringList>> tables{
        {QStringLiteral("qbpm"), firstQuestionFields()},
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
