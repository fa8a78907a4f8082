// Statistics: rate bands and roundings, the four correct-rate results, and the menu panel's counts moved
// by each answer, on a real database with a fixed clock.
#include "fixtures.h"

#include "reference.h"
#include "core/bank/examlist.h"
#include "core/selection/statements.h"
#include "core/stats/lastanswercounts.h"
#include "core/stats/questioncounts.h"
#include "core/stats/ratebands.h"
#include "core/stats/ratestatements.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::stats;
using namespace mirevo::test;

Q_DECLARE_METATYPE(mirevo::RateBand)

namespace {

using Rows = QList<QVariantList>;
using mirevo::test::rowsOf; // beside the dataset overload below

QStringList columnsOf(Database &db, const Statement &statement)
{
    const QSqlRecord record = db.exec(statement).record();
    QStringList names;
    for (int c = 0; c < record.count(); ++c)
        names << record.fieldName(c).toLower(); // the views look names up case-insensitively
    return names;
}

// An answer to a question as the study page builds it from the question's current row.
study::Answer answerTo(Database &db, qint64 id, bool right, const QDateTime &at)
{
    QueryDataset question(QStringLiteral("qryQuestSelect"));
    question.setDatabase(&db);
    question.refresh(selection::oneQuestion(id));
    if (question.isEmpty())
        qFatal("no question %lld", id);
    study::Answer a = study::Answer::forCurrentRow(question);
    a.chosen = right ? QStringLiteral("ア") : QStringLiteral("イ");
    a.judgement = study::Judgement{right};
    a.seconds = 12;
    a.at = at;
    return a;
}

// The database's answer table as the window holds it, for recordAnswer.
struct Recorder
{
    Database &db;
    TableDataset answers{schema::kAnswerTable};
    explicit Recorder(Database &database) : db(database)
    {
        answers.setDatabase(&db);
        answers.open();
    }
    study::RecordedAnswer answer(qint64 id, bool right, const QDateTime &at)
    {
        return study::recordAnswer(db, answers, answerTo(db, id, right, at));
    }
};

QString describe(const Rows &rows)
{
    QStringList lines;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        lines << cells.join(u'|');
    }
    return lines.join(u'\n');
}

Rows rowsOf(const Dataset &dataset)
{
    Rows rows;
    dataset.walk([&](int row) {
        QVariantList values;
        for (int c = 0; c < dataset.columnCount(); ++c)
            values << dataset.value(row, c);
        rows << values;
    });
    return rows;
}

// The four rate results as a window holds them, loaded once and then patched after each answer.
struct ShownRates
{
    QueryDataset questions{QStringLiteral("questions")};
    QueryDataset categories{QStringLiteral("categories")};
    QueryDataset exams{QStringLiteral("exams")};
    QueryDataset days{QStringLiteral("days")};
    RateDatasets all{questions, categories, exams, days};
    explicit ShownRates(Database &db)
    {
        for (QueryDataset *d : {&questions, &categories, &exams, &days})
            d->setDatabase(&db);
        loadRates(all, QuestionRateOrder::StartUp);
    }
};

// Every kept figure against what the reference statements return on the same database; the first
// difference, or an empty text.
QString differences(Database &db, const LastAnswerCounts &counts, const ShownRates &shown)
{
    // Loaded in the start-up order, the per-question rates take the after-answer order with the first answer.
    const QuestionRateOrder order = shown.questions.statement().sql == questionRates(QuestionRateOrder::StartUp).sql
        ? QuestionRateOrder::StartUp
        : QuestionRateOrder::AfterAnswer;
    const QList<QPair<const QueryDataset *, Statement>> patched{
        {&shown.questions, reference::questionRates(order)},
        {&shown.categories, reference::categoryRates()},
        {&shown.exams, reference::examRates()},
        {&shown.days, reference::dayRates()},
    };
    for (const auto &[dataset, original] : patched) {
        const Rows got = rowsOf(*dataset);
        const Rows want = rowsOf(db, original);
        if (got != want)
            return QStringLiteral("%1 as patched\n got:\n%2\n want:\n%3")
                .arg(dataset->objectName(), describe(got), describe(want));
    }
    const QList<QPair<Statement, Statement>> pairs{
        {questionRates(QuestionRateOrder::StartUp), reference::questionRates(QuestionRateOrder::StartUp)},
        {questionRates(QuestionRateOrder::AfterAnswer), reference::questionRates(QuestionRateOrder::AfterAnswer)},
        {categoryRates(), reference::categoryRates()},
        {examRates(), reference::examRates()},
        {dayRates(), reference::dayRates()},
        {questionCounts(), reference::questionCounts()},
    };
    for (const auto &[kept, original] : pairs) {
        const Rows got = rowsOf(db, kept);
        const Rows want = rowsOf(db, original);
        if (got != want || columnsOf(db, kept) != columnsOf(db, original))
            return QStringLiteral("%1\n got:\n%2\n want:\n%3").arg(kept.sql, describe(got), describe(want));
    }
    const LastAnswerCounts want = reference::lastAnswerCounts(db);
    for (int n = 1; n <= LastAnswerCounts::kRows; ++n) {
        const CategoryCounts &a = counts.row(n);
        const CategoryCounts &b = want.row(n);
        if (!(a == b))
            return QStringLiteral("panel row %1: %2/%3/%4, counted %5/%6/%7")
                .arg(n).arg(a.all).arg(a.answered).arg(a.correct).arg(b.all).arg(b.answered).arg(b.correct);
    }
    return {};
}

} // namespace

class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void bands_data();
    void bands();
    void roundings_data();
    void roundings();
    void sqliteRoundingMatchesEngine_data();
    void sqliteRoundingMatchesEngine();

    void emptyHistoryGivesNoRows();
    void ratesAreRealQuotients();
    void questionOrderDiffersAtStartUpAndAfterAnswer();
    void dayRowsOldestFirst();
    void examRowsInTheListOrder();
    void examRowsPatchedEqualFreshRead_data();
    void examRowsPatchedEqualFreshRead();

    void countsNothingAnswered();
    void countsFollowLastMarks();
    void categoryOutsideTheListCountsOnlyInTotal();
    void applyMovesBetweenMarks_data();
    void applyMovesBetweenMarks();

    void keptFiguresEqualReference_data();
    void keptFiguresEqualReference();
    void upgradeCountsExistingHistory();
    void failedAnswerLeavesFiguresAlone();
};

void TestStats::bands_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<RateBand>("band");
    QTest::newRow("0") << 0 << RateBand::Low;
    QTest::newRow("59") << 59 << RateBand::Low;
    QTest::newRow("60") << 60 << RateBand::Middle;
    QTest::newRow("69") << 69 << RateBand::Middle;
    QTest::newRow("70") << 70 << RateBand::Pass;
    QTest::newRow("100") << 100 << RateBand::Pass;
}

void TestStats::bands()
{
    QFETCH(int, rate);
    QFETCH(RateBand, band);
    QCOMPARE(rateBand(rate), band);
}

void TestStats::roundings_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("whole");
    // The menu panel: 1 of 8, 3 of 8, 5 of 8, 2 of 3, 1 of 3 correct.
    QTest::newRow("panel 12.5") << "panel" << 12.5 << 12;
    QTest::newRow("panel 37.5") << "panel" << 37.5 << 38;
    QTest::newRow("panel 62.5") << "panel" << 62.5 << 62;
    QTest::newRow("panel 2 of 3") << "panel" << 200.0 / 3 << 67;
    QTest::newRow("panel 1 of 3") << "panel" << 100.0 / 3 << 33;
    // The engine's round(): halves away from zero.
    QTest::newRow("sqlite 12.5") << "sqlite" << 12.5 << 13;
    QTest::newRow("sqlite 37.5") << "sqlite" << 37.5 << 38;
    QTest::newRow("sqlite 66.67") << "sqlite" << 66.67 << 67;
    // The per-question grid's painting.
    QTest::newRow("grid 66.67") << "grid" << 66.67 << 67;
    QTest::newRow("grid 69.6") << "grid" << 69.6 << 70;
    QTest::newRow("grid 59.4") << "grid" << 59.4 << 59;
}

void TestStats::roundings()
{
    QFETCH(QString, rule);
    QFETCH(double, rate);
    QFETCH(int, whole);
    const int got = rule == "panel" ? roundHalfToEven(rate) : rule == "sqlite" ? roundLikeSqlite(rate)
                                                                               : roundForGrid(rate);
    QCOMPARE(got, whole);
}

void TestStats::sqliteRoundingMatchesEngine_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("12.5") << 12.5;
    QTest::newRow("2.5") << 2.5;
    QTest::newRow("just under a half") << 0.49999999999999994;
    QTest::newRow("2 of 3") << (1 - 1.0 / 3) * 100;
    QTest::newRow("1 of 200") << (1 - 199.0 / 200) * 100;
    QTest::newRow("negative half") << -2.5;
}

void TestStats::sqliteRoundingMatchesEngine()
{
    QFETCH(double, rate);
    TempDb t;
    QCOMPARE(roundLikeSqlite(rate), t.db().scalar(Statement("SELECT round(:x)").bind(":x", rate)).toInt());
}

void TestStats::emptyHistoryGivesNoRows()
{
    TempDb t;
    t.addQuestion(1);
    for (const Statement &s : {questionRates(QuestionRateOrder::StartUp), categoryRates(), examRates(), dayRates()})
        QVERIFY(rowsOf(t.db(), s).isEmpty());
    // The views bind their columns by name.
    QCOMPARE(columnsOf(t.db(), questionRates(QuestionRateOrder::AfterAnswer)),
             QStringList({"id", "exam_name", "number", "category", "keyword", "ansa", "coa", "misa", "corate"}));
    QCOMPARE(columnsOf(t.db(), categoryRates()),
             QStringList({"category_number", "category_main", "category", "ansa", "coa", "misa", "corate"}));
    QCOMPARE(columnsOf(t.db(), examRates()),
             QStringList({"exam_name", "ansa", "coa", "misa", "corate", "questions", "own_exam", "paper_order"}));
    QCOMPARE(columnsOf(t.db(), dayRates()),
             QStringList({"study_date", "ansc", "correctc", "misc", "crate", "pass"}));
    // ... the names their grids and charts take.
    const auto declared = [](const Columns &columns) {
        QStringList names;
        for (const Column &column : columns)
            names << column.name().toLower();
        return names;
    };
    QCOMPARE(columnsOf(t.db(), questionRates(QuestionRateOrder::StartUp)), declared(questionRateColumns()));
    QCOMPARE(columnsOf(t.db(), categoryRates()), declared(categoryRateColumns()));
    QCOMPARE(columnsOf(t.db(), examRates()), declared(examRateColumns()));
    QCOMPARE(columnsOf(t.db(), dayRates()), declared(dayRateColumns()));
}

void TestStats::ratesAreRealQuotients()
{
    // Three answers with one wrong: 66.666… unrounded per question, 67 wherever rounded (not the 100 of
    // integer division). A question answered once, wrongly, has rate 0.
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 5, 14, "WBS");
    t.addQuestion(2, "2023年プロマネ1", 6, 14, "EVM");
    const QDate day(2024, 5, 1);
    t.answer(1, 0, day);
    t.answer(1, 1, day);
    t.answer(1, 0, day);
    t.answer(2, 1, day.addDays(1));

    const Rows questions = rowsOf(t.db(), questionRates(QuestionRateOrder::StartUp));
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions[0].mid(0, 9), (QVariantList{2, "2023年プロマネ1", 6, "プロジェクトマネジメント", "EVM", 1, 0, 1, 0.0}));
    QCOMPARE(questions[1].mid(5, 3), (QVariantList{3, 2, 1}));
    QVERIFY(qAbs(questions[1][8].toDouble() - 200.0 / 3) < 1e-9);

    const Rows categories = rowsOf(t.db(), categoryRates());
    QCOMPARE(categories.size(), 1);
    QCOMPARE(categories[0][0].toInt(), 14);
    QCOMPARE(categories[0].mid(3, 3), (QVariantList{4, 2, 2}));
    QCOMPARE(categories[0][6].toInt(), 50);

    const Rows days = rowsOf(t.db(), dayRates());
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[0][0].toString(), QString("2024-05-01"));
    QCOMPARE(days[0].mid(1, 3), (QVariantList{3, 2, 1}));
    QCOMPARE(days[0][4].toInt(), 67);
    QCOMPARE(days[0][5].toInt(), 70);
    QCOMPARE(days[1][4].toInt(), 0);

    const Rows exams = rowsOf(t.db(), examRates());
    QCOMPARE(exams.size(), 1);
    QCOMPARE(exams[0][4].toInt(), 50);
}

void TestStats::questionOrderDiffersAtStartUpAndAfterAnswer()
{
    // Equal rate, correct count and category: at start-up the keyword decides, after an answer the id.
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 1, 14, "リスク");
    t.addQuestion(2, "2023年プロマネ1", 2, 14, "EVM");
    t.addQuestion(3, "2023年プロマネ1", 3, 3, "キャッシュ");
    const QDate day(2024, 5, 1);
    t.answer(1, 1, day);
    t.answer(2, 1, day);
    t.answer(3, 0, day);
    const auto ids = [&](QuestionRateOrder order) {
        QList<int> out;
        for (const QVariantList &row : rowsOf(t.db(), questionRates(order)))
            out << row[0].toInt();
        return out;
    };
    QCOMPARE(ids(QuestionRateOrder::StartUp), (QList<int>{2, 1, 3}));
    QCOMPARE(ids(QuestionRateOrder::AfterAnswer), (QList<int>{1, 2, 3}));
}

void TestStats::dayRowsOldestFirst()
{
    // The per-day grid's last row is the latest answer day, across a month and a year end.
    TempDb t;
    t.addQuestion(1);
    for (const QDate &d : {QDate(2024, 1, 1), QDate(2023, 12, 31), QDate(2024, 2, 1), QDate(2023, 11, 30)})
        t.answer(1, 0, d);
    QStringList days;
    for (const QVariantList &row : rowsOf(t.db(), dayRates()))
        days << row[0].toString();
    QCOMPARE(days, QStringList({"2023-11-30", "2023-12-31", "2024-01-01", "2024-02-01"}));
}

namespace {

// Past papers of every shape and the learner's own names, among them two whose UTF-8 and UTF-16 orders
// differ (a character beyond the basic plane against a half-width one).
const QStringList kManyExams{QStringLiteral("自作問題"),         QStringLiteral("2009年プロマネ1"),
                             QStringLiteral("𠮷野問題集"),       QStringLiteral("2024年プロマネ1"),
                             QStringLiteral("2008年プロマネ"),   QStringLiteral("ｱｲ問題集"),
                             QStringLiteral("2023年プロマネ2"),  QStringLiteral("2009年プロマネ2"),
                             QStringLiteral("参考書A"),          QStringLiteral("2025年プロマネ2"),
                             QStringLiteral("2004年プロマネ"),   QStringLiteral("2010年プロマネ1")};

QStringList column(const Rows &rows, int c)
{
    QStringList out;
    for (const QVariantList &row : rows)
        out << row.value(c).toString();
    return out;
}

} // namespace

void TestStats::examRowsInTheListOrder()
{
    // The per-exam rates list the exams as the menu's list does: the newest paper first, the learner's own
    // names after them, each with the bank's questions in use (one of 𠮷野問題集's three is set aside). An
    // exam that only the history still names (the bank renamed it) keeps its place by its name, with none.
    TempDb t;
    int id = 0;
    for (int e = 0; e < kManyExams.size(); ++e)
        for (int n = 0; n <= e % 3; ++n) {
            t.addQuestion(++id, kManyExams[e], n + 1);
            t.answer(id, n % 2, QDate(2024, 5, 1));
        }
    t.db().exec(Statement("INSERT INTO question_unused (ID) VALUES (4)"));
    t.addQuestion(++id, QStringLiteral("2015年プロマネ1"));
    t.answer(id, 0, QDate(2024, 5, 1));
    t.db().exec(Statement("UPDATE qbpm SET EXAM_NAME='2016年プロマネ1' WHERE ID=:id").bind(":id", id));

    const Rows rows = rowsOf(t.db(), examRates());
    const QStringList want{"2025年プロマネ2", "2024年プロマネ1", "2023年プロマネ2", "2015年プロマネ1",
                           "2010年プロマネ1", "2009年プロマネ2", "2009年プロマネ1", "2008年プロマネ",
                           "2004年プロマネ",  "参考書A",         "自作問題",        "ｱｲ問題集",
                           "𠮷野問題集"};
    QCOMPARE(column(rows, 0), want);
    const QStringList questions{"1", "1", "1", "0", "3", "2", "2", "2", "2", "3", "1", "3", "2"};
    QCOMPARE(column(rows, columnsOf(t.db(), examRates()).indexOf(examrate::kQuestions.name())), questions);

    // The menu's list: the same order and counts, with the bank's name for the renamed exam.
    QStringList listed, counts;
    for (const ExamEntry &e : examList(t.db()))
        listed << e.name, counts << QString::number(e.questions);
    QCOMPARE(listed, QStringList(want).replaceInStrings("2015年プロマネ1", "2016年プロマネ1"));
    QCOMPARE(counts, QStringList(questions).replaceInStrings(QRegularExpression("^0$"), "1"));
}

void TestStats::examRowsPatchedEqualFreshRead_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {3u, 31u, 20241231u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestStats::examRowsPatchedEqualFreshRead()
{
    // Random answers and undos over many exams: a first answer to an exam puts its row in among the others,
    // an undo of an exam's only answer takes it out. After each step every patched result equals a fresh
    // read (and the reference) row for row, the per-exam rates in the order of the menu's list.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TempDb t;
    const int questions = 2 * int(kManyExams.size());
    for (int id = 1; id <= questions; ++id)
        t.addQuestion(id, kManyExams[(id - 1) / 2], (id - 1) % 2 + 1, 1 + id % 23);
    t.db().exec(Statement("INSERT INTO question_unused (ID) VALUES (4)"));
    Recorder r(t.db());
    ShownRates shown(t.db());
    QList<study::RecordedAnswer> standing;
    QDateTime at = tokyo(2024, 5, 1, 23, 50);
    int undos = 0;
    for (int step = 1; step <= 120; ++step) {
        QString what;
        if (!standing.isEmpty() && random.bounded(10) < 4) {
            const study::RecordedAnswer last = standing.takeLast();
            study::undoAnswer(t.db(), last);
            r.answers.forget(last.rowid);
            applyUndo(shown.all, last.answer);
            what = QStringLiteral("undo of %1").arg(last.answer.examName);
            ++undos;
        } else {
            const int id = 1 + int(random.bounded(questions));
            standing << r.answer(id, random.bounded(2) == 0, at);
            applyAnswer(shown.all, standing.last().rowid);
            what = QStringLiteral("answer to %1").arg(standing.last().answer.examName);
            at = at.addSecs(20 + random.bounded(600));
        }
        const QString diff = differences(t.db(), LastAnswerCounts::load(t.db()), shown);
        if (!diff.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(step).arg(what, diff)));
    }
    QVERIFY(undos >= 20);
    QVERIFY(shown.exams.recordCount() > 6);
}

void TestStats::countsNothingAnswered()
{
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 1, 14);
    t.addQuestion(2, "2023年プロマネ1", 2, 14);
    t.addQuestion(3, "2023年プロマネ1", 3, 1);
    const LastAnswerCounts counts = LastAnswerCounts::load(t.db());
    QCOMPARE(counts.row(14), (CategoryCounts{2, 0, 0}));
    QCOMPARE(counts.row(1), (CategoryCounts{1, 0, 0}));
    QCOMPARE(counts.row(2), (CategoryCounts{0, 0, 0}));
    QCOMPARE(counts.row(24), (CategoryCounts{3, 0, 0}));
    QCOMPARE(counts, reference::lastAnswerCounts(t.db()));
}

void TestStats::countsFollowLastMarks()
{
    // A question counts once, by its last mark, however often it was answered; a mark that is neither
    // ○ nor × counts as unanswered.
    TempDb t;
    for (int id = 1; id <= 8; ++id)
        t.addQuestion(id, "2023年プロマネ1", id, 14);
    t.addQuestion(9, "2023年プロマネ1", 9, 9);
    const QDate day(2024, 5, 1);
    t.answer(1, 1, day);
    t.answer(1, 0, day);
    for (int id = 2; id <= 8; ++id)
        t.answer(id, 1, day);
    t.answer(9, 1, day);
    t.db().exec(Statement("UPDATE qbpm SET HANTEI='?' WHERE ID=8"));
    const LastAnswerCounts counts = LastAnswerCounts::load(t.db());
    QCOMPARE(counts.row(14), (CategoryCounts{8, 7, 1}));
    QCOMPARE(counts.row(9), (CategoryCounts{1, 1, 0}));
    QCOMPARE(counts.row(24), (CategoryCounts{9, 8, 1}));
    QCOMPARE(counts, reference::lastAnswerCounts(t.db()));
}

void TestStats::categoryOutsideTheListCountsOnlyInTotal()
{
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 1, 14);
    t.addQuestion(2, "2023年プロマネ1", 2, 14);
    t.db().exec(Statement("UPDATE qbpm SET CATEGORY='その他' WHERE ID=2"));
    Recorder r(t.db());
    LastAnswerCounts counts = LastAnswerCounts::load(t.db());
    QCOMPARE(counts.row(14), (CategoryCounts{1, 0, 0}));
    QCOMPARE(counts.row(24), (CategoryCounts{2, 0, 0}));

    counts.apply(r.answer(2, true, tokyo(2024, 5, 1)));
    QCOMPARE(counts.row(14), (CategoryCounts{1, 0, 0}));
    QCOMPARE(counts.row(24), (CategoryCounts{2, 1, 1}));
    QCOMPARE(counts, reference::lastAnswerCounts(t.db()));
}

void TestStats::applyMovesBetweenMarks_data()
{
    QTest::addColumn<QList<bool>>("answers"); // right or wrong, in order, to one question
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("correct");
    QTest::newRow("first answer right") << QList<bool>{true} << 1 << 1;
    QTest::newRow("first answer wrong") << QList<bool>{false} << 1 << 0;
    QTest::newRow("right then wrong") << QList<bool>{true, false} << 1 << 0;
    QTest::newRow("wrong then right") << QList<bool>{false, true} << 1 << 1;
    QTest::newRow("right twice") << QList<bool>{true, true} << 1 << 1;
    QTest::newRow("wrong twice") << QList<bool>{false, false} << 1 << 0;
}

void TestStats::applyMovesBetweenMarks()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, answered);
    QFETCH(int, correct);
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 1, 11);
    t.addQuestion(2, "2023年プロマネ1", 2, 11);
    Recorder r(t.db());
    LastAnswerCounts counts = LastAnswerCounts::load(t.db());
    QDateTime at = tokyo(2024, 5, 1, 23, 59, 50);
    for (bool right : answers) {
        counts.apply(r.answer(1, right, at));
        at = at.addSecs(30);
    }
    QCOMPARE(counts.row(11), (CategoryCounts{2, answered, correct}));
    QCOMPARE(counts.row(24), (CategoryCounts{2, answered, correct}));
    QCOMPARE(counts, reference::lastAnswerCounts(t.db()));
}

void TestStats::keptFiguresEqualReference_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 2024u, 99991u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestStats::keptFiguresEqualReference()
{
    // Random answers through the real recordAnswer; after every answer each kept figure, and each of the
    // four results patched from the answer's groups alone, must equal what the reference statements return. Scripted among them: 1 right of 8, exactly 1 right of 5 (20 %),
    // answers on both sides of midnight, and a bank update that moves a question to another category
    // (its old answers keep their old group).
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TempDb t;
    const QStringList exams{"2023年プロマネ1", "2022年プロマネ2", "2008年プロマネ"};
    const QList<int> categories{1, 3, 11, 14, 14, 15, 22};
    const QStringList keywords{"WBS", "EVM", "リスク", "WBS"};
    const int questions = 14;
    for (int id = 1; id <= questions; ++id)
        t.addQuestion(id, exams[id % exams.size()], id, categories[id % categories.size()],
                      keywords[id % keywords.size()]);
    // Equal keywords and rates make ties; a null keyword and a category outside the list are edge keys.
    t.db().exec(Statement("UPDATE qbpm SET KEYWORD=NULL WHERE ID=5"));
    t.db().exec(Statement("UPDATE qbpm SET CATEGORY='その他' WHERE ID=6"));

    Recorder r(t.db());
    LastAnswerCounts counts = LastAnswerCounts::load(t.db());
    ShownRates shown(t.db());
    QDateTime at = tokyo(2024, 5, 1, 23, 58, 0);
    int step = 0;
    // False (with the first difference reported) when a kept figure differs after the answer.
    const auto answer = [&](int id, bool right) {
        const study::RecordedAnswer recorded = r.answer(id, right, at);
        counts.apply(recorded);
        applyAnswer(shown.all, recorded.rowid);
        at = at.addSecs(5 + random.bounded(40));
        ++step;
        const QString diff = differences(t.db(), counts, shown);
        if (diff.isEmpty())
            return true;
        QTest::qFail(qPrintable(QStringLiteral("seed %1, answer %2 (question %3): %4").arg(seed).arg(step).arg(id).arg(diff)),
                     __FILE__, __LINE__);
        return false;
    };

    for (int i = 0; i < 8; ++i)
        if (!answer(1, i == 3))
            return;
    for (int i = 0; i < 5; ++i)
        if (!answer(2, i == 0))
            return;
    for (int i = 0; i < 40; ++i) {
        if (!answer(1 + int(random.bounded(questions)), random.bounded(2) == 0))
            return;
        if (random.bounded(10) == 0)
            at = at.addDays(1 + random.bounded(3));
    }
    // The bank changes question 3's category (and so its panel row) between two of its answers; the
    // window opened afterwards counts the panel again.
    if (!answer(3, true))
        return;
    t.db().exec(Statement("UPDATE qbpm SET category_number=9,CATEGORY='データベース',category_main='技術要素' WHERE ID=3"));
    counts = LastAnswerCounts::load(t.db());
    if (!answer(3, false) || !answer(3, true))
        return;
    for (int i = 0; i < 40; ++i)
        if (!answer(1 + int(random.bounded(questions)), random.bounded(3) != 0))
            return;
    // Both of question 3's groups are listed, each with its own answers.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM stat_question WHERE ID=3")).toInt(), 2);
}

void TestStats::upgradeCountsExistingHistory()
{
    // A file from before the kept statistics: its history, including rows the program would not write
    // (a null keyword, a null MIS), is counted once when it is opened.
    TempDb t;
    t.addQuestion(1, "2023年プロマネ1", 1, 14, "WBS");
    t.addQuestion(2, "2022年プロマネ2", 2, 3, "キャッシュ");
    t.addQuestion(3, "2022年プロマネ2", 3, 3, "キャッシュ");
    t.db().exec(Statement("UPDATE qbpm SET KEYWORD=NULL WHERE ID=3"));
    const QDate day(2024, 4, 30);
    t.answer(1, 1, day);
    t.answer(1, 0, day.addDays(1));
    t.answer(2, 0, day.addDays(1));
    t.answer(3, 1, day.addDays(2));
    t.answer(3, 1, day.addDays(2));
    t.db().exec(Statement("UPDATE \"qbpm:qbrecord\" SET MIS=NULL WHERE rowid=(SELECT max(rowid) FROM \"qbpm:qbrecord\")"));
    t.db().transaction([&] {
        schema::dropStatistics(t.db());
        t.db().exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(schema::kStatisticsVersion - 1)));
    });
    t.close();

    QList<QPair<int, int>> steps;
    t.reopen(); // without progress
    t.close();
    {
        // Again, listening to the progress this time.
        auto db = Database::openExisting(t.path());
        db->transaction([&] {
            schema::dropStatistics(*db);
            db->exec(Statement(QStringLiteral("PRAGMA user_version=%1").arg(schema::kStatisticsVersion - 1)));
        });
    }
    auto db = Database::openExisting(t.path(), [&](int done, int total) { steps << qMakePair(done, total); });
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.first().first, 0);
    QCOMPARE(steps.last().first, steps.last().second);
    QCOMPARE(db->scalar(Statement("PRAGMA user_version")).toInt(), schema::kVersion);
    ShownRates shown(*db);
    QCOMPARE(differences(*db, LastAnswerCounts::load(*db), shown), QString());

    // And the figures move with the next answer.
    Recorder r(*db);
    LastAnswerCounts counts = LastAnswerCounts::load(*db);
    const study::RecordedAnswer recorded = r.answer(3, true, tokyo(2024, 5, 3));
    counts.apply(recorded);
    applyAnswer(shown.all, recorded.rowid);
    QCOMPARE(differences(*db, counts, shown), QString());

    // Counted a slice of rows at a time, whatever the slice: a group whose MIS is null in one slice and
    // not in another, and one whose every MIS is null, add up as in one pass.
    db->exec(Statement("UPDATE \"qbpm:qbrecord\" SET MIS=NULL WHERE rowid=1"));
    for (qint64 slice : {1, 2, 3, 1000}) {
        db->transaction([&] { schema::buildStatistics(*db, {}, slice); });
        QCOMPARE(differences(*db, LastAnswerCounts::load(*db), ShownRates(*db)), QString());
    }
}

void TestStats::failedAnswerLeavesFiguresAlone()
{
    // An answer whose history row cannot be stored keeps nothing of itself in the figures either.
    TempDb t;
    t.addQuestion(1);
    t.answer(1, 0, QDate(2024, 5, 1));
    Recorder r(t.db());
    ShownRates shown(t.db());
    t.db().exec(Statement("CREATE TRIGGER refuse BEFORE INSERT ON \"qbpm:qbrecord\" "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, r.answer(1, false, tokyo(2024, 5, 2)));
    QCOMPARE(rowsOf(t.db(), dayRates()).size(), 1);
    QCOMPARE(differences(t.db(), LastAnswerCounts::load(t.db()), shown), QString());
}

QTEST_GUILESS_MAIN(TestStats)
#include "test_stats.moc"
