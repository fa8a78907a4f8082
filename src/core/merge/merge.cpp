#include "core/merge/merge.h"

#include "core/memo/memo.h"
#include "core/merge/othercheck.h"
#include "core/storage/answerorder.h"

#include "core/review/reviewstate.h"
#include "core/storage/backup.h"
#include "core/storage/database.h"
#include "core/storage/numbertext.h"
#include "core/storage/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace mirevo::merge {

Refused::Refused(Refusal reason, const QString &text, const QString &path, qint64 count)
    : std::runtime_error(text.toStdString()), m_reason(reason), m_text(text), m_path(path), m_count(count)
{
}

QString countsText(const Counts &counts)
{
    QString text = QStringLiteral("解答 %1 件、起動履歴 %2 件")
                       .arg(numbertext::showNumber(double(counts.answers)),
                            numbertext::showNumber(double(counts.runs + counts.completedRuns)));
    // Memos are named only when some come in, so the usual summary stays as it was.
    if (counts.memos > 0)
        text += QStringLiteral("、メモ %1 件").arg(numbertext::showNumber(double(counts.memos)));
    return text;
}

namespace {

// OTHER's name on TARGET's connection while it is attached.
const QString kOther = QStringLiteral("mergeother");
// Answers appended per statement, so that progress moves on a long merge.
constexpr qint64 kRowsPerSlice = 20000;
// Up to this share of the merged history appended, the trigger moves the kept statistics row by row;
// beyond it, counting the whole merged history once is quicker (bench/bench_merge measures both).
constexpr double kTriggerShare = 0.05;
// How many IDs a bank refusal lists in its detail.
constexpr int kIdsShown = 20;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The same file through another path, a symbolic link or a hard link.
bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return false;
}

QString idList(Database &db, const Statement &ids)
{
    QSqlQuery query = db.exec(ids);
    QStringList out;
    while (query.next())
        out << query.value(0).toString();
    return out.join(QStringLiteral(", "));
}

// Everything about OTHER that can be checked on its own, before any of its rows is read: it is there,
// it is not TARGET, and it has the shape of a Mirevo file of this or an older version with whole pages.
void checkOther(Database &target, const QString &otherPath)
{
    if (!QFileInfo::exists(otherPath))
        throw refusalFor(DbError(QStringLiteral("ファイルがありません"), DbFault::Missing, otherPath), otherPath);
    if (sameFile(target.path(), otherPath))
        throw Refused(Refusal::SameFile,
                      QStringLiteral("「%1」は取り込み先の学習データのファイルそのものです。"
                                     "別のPCからコピーした学習データのファイルを選んでください。")
                          .arg(shown(otherPath)),
                      otherPath);
    checkShape(otherPath);
}

// OTHER attached to TARGET's connection, read-only, for the statements that read both; the scratch
// tables of the merge live in the connection's temporary schema. Detached (and the scratch tables
// dropped) when done, whatever happened.
class Attachment
{
public:
    Attachment(Database &target, const QString &otherPath) : m_db(target), m_path(otherPath)
    {
        try {
            m_db.exec(Statement(QStringLiteral("ATTACH DATABASE :uri AS %1").arg(kOther))
                          .bind(QStringLiteral(":uri"), Database::readOnlyUri(otherPath)));
        } catch (const DbError &error) {
            throw refusalFor(error, otherPath);
        }
    }
    ~Attachment()
    {
        try {
            dropScratch();
            m_db.exec(Statement(QStringLiteral("DETACH DATABASE %1").arg(kOther)));
        } catch (const DbError &) {
            // Closing the connection detaches it too.
        }
    }
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // TARGET's connection, on which OTHER is attached.
    Database &database() { return m_db; }

    // Reads of OTHER that fail are OTHER's fault: told as a refusal.
    template<typename Work>
    auto readingOther(Work &&work)
    {
        try {
            return work();
        } catch (const DbError &error) {
            if (error.fault() == DbFault::Damaged || error.fault() == DbFault::NotDatabase)
                throw refusalFor(DbError(error.text(), error.fault(), m_path), m_path);
            throw;
        }
    }

    // The two banks agree on every question OTHER's answers need: same ID, same exam, number and
    // correct answer; and TARGET has every question OTHER answered.
    void checkBanks()
    {
        const QString differ = QStringLiteral("FROM %1.qbpm o JOIN main.qbpm t ON t.ID=o.ID WHERE o.EXAM_NAME IS NOT t.EXAM_NAME "
                                              "OR o.NUMBER IS NOT t.NUMBER OR o.CORRECT IS NOT t.CORRECT")
                                   .arg(kOther);
        const qint64 differing = readingOther([&] {
            return m_db.scalar(Statement(QStringLiteral("SELECT count(*) ") + differ)).toLongLong();
        });
        if (differing > 0) {
            const QString ids = idList(m_db, Statement(QStringLiteral("SELECT o.ID %1 ORDER BY o.ID LIMIT %2").arg(differ).arg(kIdsShown)));
            throw Refused(Refusal::BankDiffers,
                          QStringLiteral("「%1」の問題集が取り込み先と違うため、取り込めません (同じ ID で試験名・問番号・正解が違う問題が %2 問あります)。"
                                         "両方を同じ問題集に更新 (mirevo-bank update) してから取り込んでください。\n違う問題の ID: %3%4")
                              .arg(shown(m_path))
                              .arg(differing)
                              .arg(ids, differing > kIdsShown ? QStringLiteral(" …") : QString()),
                          m_path, differing);
        }
        // The distinct IDs of OTHER's history come from its index on ID, not from its rows.
        const QString unknown = QStringLiteral("FROM (SELECT DISTINCT ID FROM %1.\"qbpm:qbrecord\" WHERE ID IS NOT NULL) r "
                                               "WHERE NOT EXISTS (SELECT 1 FROM main.qbpm t WHERE t.ID=r.ID)")
                                    .arg(kOther);
        const qint64 missing = readingOther([&] {
            return m_db.scalar(Statement(QStringLiteral("SELECT count(*) ") + unknown)).toLongLong();
        });
        if (missing > 0) {
            const QString ids = idList(m_db, Statement(QStringLiteral("SELECT r.ID %1 ORDER BY r.ID LIMIT %2").arg(unknown).arg(kIdsShown)));
            throw Refused(Refusal::UnknownQuestions,
                          QStringLiteral("「%1」には取り込み先の問題集にない問題 %2 問の解答があるため、取り込めません。"
                                         "取り込み先を同じ問題集に更新 (mirevo-bank update) してから取り込んでください。\n"
                                         "取り込み先にない問題の ID: %3%4")
                              .arg(shown(m_path))
                              .arg(missing)
                              .arg(ids, missing > kIdsShown ? QStringLiteral(" …") : QString()),
                          m_path, missing);
        }
    }

    // Finds the answers of OTHER that TARGET does not have (temp.merge_new: their fields, read by name,
    // in answer time order, its rowids numbering them from 1) and, per question, OTHER's newest answer
    // when it is newer than TARGET's (temp.merge_newest). Returns how many answers are new.
    qint64 findNew()
    {
        dropScratch();
        // TARGET's answers by what makes two rows the same answer, so each of OTHER's rows is looked up
        // in an index instead of among all the rows of its question.
        m_db.exec(Statement(QStringLiteral("CREATE TEMP TABLE merge_known AS SELECT ID,DATE_TIME,ANS FROM main.%1 "
                                           "ORDER BY ID,DATE_TIME,ANS")
                                .arg(schema::kAnswerTable)));
        m_db.exec(Statement("CREATE INDEX temp.merge_known_key ON merge_known(ID,DATE_TIME,ANS)"));
        const QString fields = schema::answerFields().join(u',');
        QStringList otherFields;
        for (const QString &field : schema::answerFields())
            otherFields << QStringLiteral("o.") + field;
        readingOther([&] {
            m_db.exec(Statement(QStringLiteral("CREATE TEMP TABLE merge_new AS SELECT %1 FROM (SELECT %2 FROM %3.%4 o "
                                               "WHERE NOT EXISTS (SELECT 1 FROM merge_known k WHERE k.ID IS o.ID "
                                               "AND k.DATE_TIME IS o.DATE_TIME AND k.ANS IS o.ANS)) ORDER BY %5")
                                    .arg(fields, otherFields.join(u','), kOther, schema::kAnswerTable,
                                         schema::kAnswerTimeOrder)));
        });
        // OTHER's newest answer of a question can be newer than all of TARGET's only when TARGET does not
        // have it, so only the new answers are looked at. SQLite takes the bare columns of a max() group
        // from the row holding the maximum.
        m_db.exec(Statement("CREATE TEMP TABLE merge_newest AS SELECT o.ID,o.at,o.HANTEI,o.study_date FROM "
                            "(SELECT ID,max(DATE_TIME) AS at,HANTEI,study_date FROM merge_new "
                            "WHERE ID IS NOT NULL AND DATE_TIME IS NOT NULL GROUP BY ID) o "
                            "WHERE o.at > coalesce((SELECT max(k.DATE_TIME) FROM merge_known k WHERE k.ID=o.ID),'')"));
        return m_db.scalar(Statement("SELECT count(*) FROM merge_new")).toLongLong();
    }

    // Every value that would come in is one Mirevo stores.
    void checkIncoming(const QDateTime &now)
    {
        readingOther([&] { merge::checkIncoming(m_db, kOther, m_path, now, incomingRuns()); });
    }

    qint64 questionsFromOther()
    {
        return m_db.scalar(Statement("SELECT count(*) FROM merge_newest n JOIN main.qbpm q ON q.ID=n.ID")).toLongLong();
    }

    QString newRuns() const
    {
        return QStringLiteral("FROM %1.%2 o WHERE NOT EXISTS (SELECT 1 FROM main.%2 t WHERE t.START_DATE_TIME IS o.START_DATE_TIME)")
            .arg(kOther, schema::kRunTable);
    }

    // Runs TARGET holds that OTHER holds finished later: copied while the other computer was running,
    // or finished there after a crash here.
    QString completingRuns() const
    {
        return QStringLiteral("FROM %1.%2 o JOIN main.%2 t ON t.START_DATE_TIME=o.START_DATE_TIME "
                              "WHERE o.END_DATE_TIME IS NOT NULL AND (t.END_DATE_TIME IS NULL OR o.END_DATE_TIME>t.END_DATE_TIME)")
            .arg(kOther, schema::kRunTable);
    }

    // Both kinds of runs that bring something in, as one FROM ... WHERE for the value checks.
    QString incomingRuns() const
    {
        return QStringLiteral("FROM %1.%2 o WHERE NOT EXISTS (SELECT 1 FROM main.%2 t WHERE t.START_DATE_TIME IS o.START_DATE_TIME) "
                              "OR (o.END_DATE_TIME IS NOT NULL AND EXISTS (SELECT 1 FROM main.%2 t WHERE "
                              "t.START_DATE_TIME=o.START_DATE_TIME AND (t.END_DATE_TIME IS NULL OR o.END_DATE_TIME>t.END_DATE_TIME)))")
            .arg(kOther, schema::kRunTable);
    }

    qint64 countRuns()
    {
        return readingOther([&] { return m_db.scalar(Statement(QStringLiteral("SELECT count(*) ") + newRuns())).toLongLong(); });
    }

    qint64 countCompletedRuns()
    {
        return readingOther(
            [&] { return m_db.scalar(Statement(QStringLiteral("SELECT count(DISTINCT t.rowid) ") + completingRuns())).toLongLong(); });
    }

    void dropScratch()
    {
        for (const char *table : {"merge_known", "merge_new", "merge_newest"})
            m_db.exec(Statement(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(QLatin1String(table))));
    }

private:
    Database &m_db;
    QString m_path;
};

// A larger page cache for TARGET and the scratch tables while a merge runs: a million appended answers
// go into the history's index on question ID all over it, and the search sorts a million keys. The
// connection's own sizes come back afterwards.
class LargerCache
{
public:
    explicit LargerCache(Database &db) : m_db(db)
    {
        for (const char *schema : {"main", "temp"}) {
            m_before << m_db.scalar(Statement(QStringLiteral("PRAGMA %1.cache_size").arg(QLatin1String(schema)))).toLongLong();
            m_db.exec(Statement(QStringLiteral("PRAGMA %1.cache_size=%2").arg(QLatin1String(schema)).arg(-kKibibytes)));
        }
    }
    ~LargerCache()
    {
        try {
            m_db.exec(Statement(QStringLiteral("PRAGMA main.cache_size=%1").arg(m_before.value(0))));
            m_db.exec(Statement(QStringLiteral("PRAGMA temp.cache_size=%1").arg(m_before.value(1))));
        } catch (const DbError &) {
        }
    }
    LargerCache(const LargerCache &) = delete;
    LargerCache &operator=(const LargerCache &) = delete;

private:
    static constexpr qint64 kKibibytes = 64 * 1024;
    Database &m_db;
    QList<qint64> m_before;
};

// Figures derived from the whole answer history other than the kept statistics (which the merge keeps
// itself) are brought up to date here, inside the merge's transaction, after the answers were appended:
// appended answers are older than some of TARGET's, so figures built answer by answer in time order
// must be built again from the merged history. The one place for any such figure.
void refreshDerivedFigures(Database &db, bool large)
{
    // The review memory of each question that gained answers, replayed over its merged history in answer
    // time order; the others' stay as they are, so a few answers into a long history hold the file's
    // write lock only briefly. A large share of new answers replays everything in one pass.
    if (large)
        review::rebuild(db);
    else
        review::rebuildQuestions(db, QStringLiteral("SELECT DISTINCT ID FROM temp.merge_new WHERE ID IS NOT NULL"));
}

} // namespace

namespace {

// Everything a merge does before it writes: the checks, and what would come in (the scratch tables of
// the attachment hold the new answers).
Counts findIncoming(Attachment &other, const QDateTime &now)
{
    other.checkBanks();
    Counts counts;
    counts.answers = other.findNew();
    other.checkIncoming(now);
    counts.questions = other.questionsFromOther();
    counts.runs = other.countRuns();
    counts.completedRuns = other.countCompletedRuns();
    counts.memos = other.readingOther([&] { return memo::countIncoming(other.database(), kOther); });
    return counts;
}

} // namespace

Counts preview(Database &target, const QString &otherPath, const QDateTime &now)
{
    checkOther(target, otherPath);
    LargerCache cache(target);
    Attachment other(target, otherPath);
    return findIncoming(other, now);
}

Merged mergeFrom(Database &target, const QString &otherPath, const QDateTime &now, const Progress &progress,
                 StatisticsWay way)
{
    if (target.readOnly())
        throw DbError(QStringLiteral("読み取り専用のため、取り込めません: %1").arg(target.path()), DbFault::ReadOnly,
                      target.path());
    auto tell = [&](qint64 done, qint64 total) {
        if (progress)
            progress(done, total);
    };
    // Until the new answers are found (the checks, the search, the copy of TARGET) the amount of work is
    // unknown: a total of 0 says so.
    tell(0, 0);
    checkOther(target, otherPath);
    LargerCache cache(target);
    Attachment other(target, otherPath);
    Counts counts = findIncoming(other, now);
    // Nothing to bring in: nothing written, no copy made. (A table merged beside the answers must count
    // what it brings in Counts, or a change of it alone would stop here.)
    if (counts.nothing())
        return {counts, QString()};
    // Every check has passed: a refusal never leaves a copy behind.
    tell(0, 0);
    const QString copy = backup::makeBeforeMerge(target, now);
    tell(0, 0);

    target.transaction([&] {
        const qint64 history = target.scalar(Statement(QStringLiteral("SELECT count(*) FROM %1").arg(schema::kAnswerTable))).toLongLong();
        const bool large = counts.answers > kTriggerShare * double(history + counts.answers);
        const bool recount = way == StatisticsWay::Recount || (way == StatisticsWay::Auto && large);
        // One step per slice of answers, one for the marks and the run log, the recount's steps, and the
        // last one just before the commit.
        const qint64 slices = (counts.answers + kRowsPerSlice - 1) / kRowsPerSlice;
        constexpr qint64 kRecountSteps = 20;
        const qint64 total = slices + 1 + (recount ? kRecountSteps : 0) + 1;
        qint64 done = 0;
        tell(done, total);

        if (recount)
            schema::dropStatistics(target);
        const QString fields = schema::answerFields().join(u',');
        // The scratch table's own rows, numbered in answer time order: none of OTHER's row numbers.
        const Statement append = Statement(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.merge_new "
                                                          "WHERE rowid BETWEEN :from AND :to ORDER BY rowid")
                                               .arg(schema::kAnswerTable, fields));
        for (qint64 i = 0; i < slices; ++i) {
            Statement slice = append;
            target.exec(slice.bind(QStringLiteral(":from"), i * kRowsPerSlice + 1).bind(QStringLiteral(":to"), (i + 1) * kRowsPerSlice));
            tell(++done, total);
        }

        // The newest answer of each question decides its last-answer mark and day, and which file's
        // check mark it keeps; an answer given here while the merge was being prepared stays newer.
        other.readingOther([&] {
            target.exec(Statement(QStringLiteral(
                                      "UPDATE main.qbpm SET HANTEI=n.HANTEI,study_date=n.study_date,"
                                      "CKMARK=CASE WHEN o.ID IS NULL THEN qbpm.CKMARK ELSE o.CKMARK END "
                                      "FROM merge_newest n LEFT JOIN %1.qbpm o ON o.ID=n.ID WHERE qbpm.ID=n.ID "
                                      "AND n.at>=(SELECT max(h.DATE_TIME) FROM main.%2 h WHERE h.ID=n.ID)")
                                      .arg(kOther, schema::kAnswerTable)));
            const QString runFields = QStringLiteral("START_DATE_TIME,END_DATE_TIME,STUDY_TIME,STUDY_DATE,STUDY_SEC");
            target.exec(Statement(QStringLiteral("UPDATE main.%1 SET END_DATE_TIME=o.END_DATE_TIME,STUDY_TIME=o.STUDY_TIME,"
                                                 "STUDY_DATE=o.STUDY_DATE,STUDY_SEC=o.STUDY_SEC FROM %2.%1 o "
                                                 "WHERE o.START_DATE_TIME=%1.START_DATE_TIME AND o.END_DATE_TIME IS NOT NULL "
                                                 "AND (%1.END_DATE_TIME IS NULL OR o.END_DATE_TIME>%1.END_DATE_TIME)")
                                      .arg(schema::kRunTable, kOther)));
            target.exec(Statement(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 %4 ORDER BY o.START_DATE_TIME")
                                      .arg(schema::kRunTable, runFields,
                                           QStringLiteral("o.START_DATE_TIME,o.END_DATE_TIME,o.STUDY_TIME,o.STUDY_DATE,o.STUDY_SEC"),
                                           other.newRuns())));
        });
        // Any other table of the learner's own comes in here, each by a function of its own on the same
        // attachment and transaction (OTHER's shape is already checked against the program's steps).
        tell(++done, total);
        other.readingOther([&] { mirevo::memo::mergeFrom(target, kOther); }); // the newer edit of each memo

        if (recount) {
            const qint64 base = done;
            schema::buildStatistics(target, [&](int step, int steps) {
                if (steps > 0)
                    tell(base + qint64(step) * kRecountSteps / steps, total);
            });
            done = base + kRecountSteps;
        }
        refreshDerivedFigures(target, large);
        other.dropScratch();
        tell(total, total);
    });
    return {counts, copy};
}

} // namespace mirevo::merge
