// Questions the learner writes and edits: the exam-name rule, the bank tool's checks on a draft, drafts
// stored in one transaction (with the kept statistics following a moved category), a bank update over
// edited questions, and the editor form.
#include "fixtures.h"

#include "core/bank/bankdomain.h"
#include "core/bank/bankwriter.h"
#include "core/bank/examname.h"
#include "core/bank/pngcheck.h"
#include "core/editor/draftstore.h"
#include "core/memo/memo.h"
#include "core/merge/merge.h"
#include "core/selection/statements.h"
#include "core/stats/questioncounts.h"
#include "reference.h"
#include "core/stats/ratestatements.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "ui/app/tform1.h"
#include "ui/editor/bankeditpage.h"
#include "ui/editor/banklistmodel.h"
#include "ui/editor/questioneditform.h"
#include "ui/study/studynotes.h"
#include "ui/study/studypage.h"
#include "ui/widgets/figureview.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

// addColumn<ExamKind> and QFETCH in examNames pass the enum through Qt's metatype system, and this
// declaration makes the type known there. The macro has to stand at global scope, hence the full
// name and its place before the anonymous namespace.
Q_DECLARE_METATYPE(mirevo::ExamKind)

namespace {

using Rows = QList<QVariantList>;

// The fixed present moment of these tests. Stored edit stamps are compared with the text
// "2024-05-01 21:00:00", and the memo merge counts its earlier and later edits back from it, so a
// change here has to be carried into those expectations.
const QDateTime kNow = tokyo(2024, 5, 1, 21, 0);

// Builds a draft that passes every check, so that a test can break one field and know where the
// complaint comes from. The category must be a number middleCategory knows, because the result is
// dereferenced at once.
BankQuestion validDraft(qint64 id, const QString &exam = QStringLiteral("自作問題"), int number = 1, int category = 14)
{
    BankQuestion d;
    d.id = id;
    d.examName = exam;
    d.number = number;
    const MiddleCategory *middle = middleCategory(category);
    // Number, name and large category come from the same lookup and therefore agree. A draft whose
    // name does not fit its number is refused, as the "category mismatch" row shows.
    d.categoryNumber = middle->number;
    d.category = middle->name;
    d.categoryMain = middle->large;
    d.questState = QStringLiteral("架空の問題文");
    // One line per choice: the letter, a full-width space, the text. A line without its letter is
    // refused, and the form builds the same layout from its four choice fields.
    d.answer = QStringLiteral("ア　一\nイ　二\nウ　三\nエ　四");
    d.correct = QStringLiteral("ウ");
    return d;
}

} // namespace

// Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a table,
// the second runs once per row. The other slots run once. Tests that need a file make their own
// TempDb, so no stored state passes from one slot to the next.
class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void examNames_data();
    void examNames();
    void examOrderPutsPapersFirst();
    void draftChecksNameTheirField_data();
    void draftChecksNameTheirField();
    void draftsStoredTogetherOrNotAtAll();
    void categoryMoveCarriesStatistics();
    void updateKeepsEditedQuestions_data();
    void updateKeepsEditedQuestions();
    void deleteOnlyWithoutAnswers();
    void memoKeepsItsEdits();
    void memoIsSearchedAsAnOption();
    void memoMergesBothWays_data();
    void memoMergesBothWays();
    void formRoundTrip();
    void pageAddsAQuestionWithAPastedFigure();
    void studyPageEditFixesATypoAndMovesACategory();
    void editKeepsTheSetAsItIs();
    void pageDeletesOnlyUnansweredQuestions();
    void memoOnTheStudyPageOnceAnswered();
    void formShowsChecksBesideFields();
};

// The rows mark out three outcomes. A past paper has a four-digit year, with paper 1 or 2 from
// 2009 on and no paper number from 2004 to 2008. A name that nearly has that shape is Invalid
// instead of Own, so a mistyped paper cannot quietly become a set of its own. Empty, padded,
// multi-line and overlong names are Invalid too.
void TestEditor::examNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ExamKind>("kind");
    QTest::newRow("2023 paper 2") << "2023年プロマネ2" << ExamKind::PastPaper;
    QTest::newRow("2024 paper 1") << "2024年プロマネ1" << ExamKind::PastPaper;
    QTest::newRow("2031 paper 2") << "2031年プロマネ2" << ExamKind::PastPaper;
    QTest::newRow("2009 first two-paper year") << "2009年プロマネ1" << ExamKind::PastPaper;
    QTest::newRow("2008 one paper") << "2008年プロマネ" << ExamKind::PastPaper;
    QTest::newRow("2004 first year") << "2004年プロマネ" << ExamKind::PastPaper;
    QTest::newRow("own set") << "自作問題" << ExamKind::Own;
    QTest::newRow("own book") << "参考書A" << ExamKind::Own;
    // Digits alone do not make a near miss: the name does not begin like a paper's, so it stays a
    // set of the learner's own.
    QTest::newRow("own with digits") << "模試2024" << ExamKind::Own;
    QTest::newRow("paper 3") << "2024年プロマネ3" << ExamKind::Invalid;
    QTest::newRow("2024 without paper") << "2024年プロマネ" << ExamKind::Invalid;
    QTest::newRow("2008 with paper") << "2008年プロマネ1" << ExamKind::Invalid;
    QTest::newRow("2003") << "2003年プロマネ" << ExamKind::Invalid;
    // To a reader this is the 2024 paper 1, but its digits are other characters, so it would sort
    // and group apart from the real one. It is refused for that reason and not taken as Own.
    QTest::newRow("full-width digits") << "２０２４年プロマネ１" << ExamKind::Invalid;
    QTest::newRow("space inside") << "2024年 プロマネ1" << ExamKind::Invalid;
    QTest::newRow("two-digit year") << "24年プロマネ1" << ExamKind::Invalid;
    // 2031 is accepted above and 2100 is not, so the range of years is bounded at the top as well
    // as at 2004.
    QTest::newRow("2100") << "2100年プロマネ1" << ExamKind::Invalid;
    QTest::newRow("empty") << "" << ExamKind::Invalid;
    QTest::newRow("spaces around") << " 自作問題" << ExamKind::Invalid;
    QTest::newRow("two lines") << "自作\n問題" << ExamKind::Invalid;
    QTest::newRow("too long") << QString(41, u'問') << ExamKind::Invalid;
}

// Holds three forms of one rule together on each name: the kind, the message shown to the learner,
// and the SQL condition. Whoever changes one of them must change the others, or a row fails here.
void TestEditor::examNames()
{
    QFETCH(QString, name);
    QFETCH(ExamKind, kind);
    QCOMPARE(examKind(name), kind);
    QCOMPARE(examNameProblem(name).isEmpty(), kind != ExamKind::Invalid);
    // The SQL rule agrees with the C++ one.
    TempDb t;
    // The condition is built around a placeholder in place of a column name, so it can be
    // evaluated on a bound value without any question row.
    const bool paper = t.db().scalar(Statement(QStringLiteral("SELECT %1").arg(pastPaperCondition(QStringLiteral(":n"))))
                                         .bind(QStringLiteral(":n"), name))
                           .toBool();
    // SQL only tells papers from everything else. "2024年プロマネ3" is Invalid and "自作問題" is Own, and
    // both must come out false.
    QCOMPARE(paper, kind == ExamKind::PastPaper);
}

// The order is newest year first, paper 2 before paper 1 within a year, then the learner's own
// sets by code point. The last pair tests the encoding: ｱ is U+FF71 and 𠮷 is U+20BB7. In UTF-8
// they start with the bytes EF and F0, so ｱ comes first; in UTF-16 they start with FF71 and D842,
// which would put 𠮷 first. A plain QString comparison would therefore disagree with the database.
void TestEditor::examOrderPutsPapersFirst()
{
    // The last two sort apart by UTF-8 (as the engine compares) and the other way round by UTF-16.
    const QStringList want{QStringLiteral("2024年プロマネ2"), QStringLiteral("2024年プロマネ1"),
                           QStringLiteral("2023年プロマネ2"), QStringLiteral("2008年プロマネ"),
                           QStringLiteral("参考書A"), QStringLiteral("自作問題"),
                           QStringLiteral("ｱｲ問題集"), QStringLiteral("𠮷野問題集")};
    TempDb t;
    int id = 1;
    // Each of the eight names goes in once, in mixed order, so neither insertion order nor
    // ascending IDs can give the wanted list by accident.
    for (const QString &exam : {want[7], want[4], want[2], want[5], want[0], want[6], want[3], want[1]})
        t.addQuestion(id++, exam);
    QStringList got;
    QSqlQuery q = t.db().exec(Statement(QStringLiteral("SELECT EXAM_NAME FROM qbpm ORDER BY %1").arg(examOrder())));
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, want);
    QStringList sorted = want;
    // Reversing first gives the sort real work: a comparison that ordered nothing could not bring
    // the list back to the wanted order.
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(), examBefore);
    QCOMPARE(sorted, want);
}

// Each row damages one field of a valid draft. The fourth choice lacks its letter, the category
// name changes while its number stays 14, and the figure is text where PNG bytes are expected.
void TestEditor::draftChecksNameTheirField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("exam near-miss") << "EXAM_NAME" << "2024年プロマネ3";
    QTest::newRow("no question text") << "QUEST_STATE" << "";
    QTest::newRow("choice line without letter") << "ANSWER" << "ア　一\nイ　二\nウ　三\n四";
    QTest::newRow("correct letter") << "CORRECT" << "オ";
    QTest::newRow("category mismatch") << "CATEGORY" << "法務";
    QTest::newRow("figure not an image") << "QUEST_FIG" << "not a png";
}

void TestEditor::draftChecksNameTheirField()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    // The untouched draft must pass first. Otherwise a problem found below could belong to
    // validDraft and not to the changed field.
    QVERIFY(editor::checkDraft(validDraft(1), pngProblem).isEmpty());
    BankQuestion d = validDraft(1);
    // Maps the column name to the member of the draft. A new row whose field is missing here
    // leaves the draft valid and fails at the count of problems below.
    if (field == u"EXAM_NAME") d.examName = value;
    if (field == u"QUEST_STATE") d.questState = value;
    if (field == u"ANSWER") d.answer = value;
    if (field == u"CORRECT") d.correct = value;
    if (field == u"CATEGORY") d.category = value;
    if (field == u"QUEST_FIG") d.questFig = value.toUtf8();
    const QList<editor::FieldProblem> problems = editor::checkDraft(d, pngProblem);
    // Exactly one: a single mistake must not also be reported under a second field, since the form
    // shows problems beside the field they name.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].field, field);
    QVERIFY(!problems[0].reason.isEmpty());
}

void TestEditor::draftsStoredTogetherOrNotAtAll()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1);
    // Question 1 is the only one stored, so the fresh ID is 2. The second draft is given 3 by
    // hand, as freshId would return 2 again until something is stored.
    BankQuestion good = validDraft(editor::freshId(t.db()));
    good.questFig = png(40, 20);
    QCOMPARE(good.id, 2);
    BankQuestion taken = validDraft(3, QStringLiteral("2023年プロマネ1"), 1); // the place of question 1
    editor::StoredDrafts stored = editor::storeDrafts(t.db(), {good, taken}, pngProblem, kNow);
    QVERIFY(!stored.ok());
    QCOMPARE(stored.refused.size(), 1);
    // The index within the list that was passed in, not a question ID: 1 is the second draft,
    // "taken". The first draft has nothing wrong with it and is not listed.
    QCOMPARE(stored.refused[0].draft, 1);
    QCOMPARE(stored.refused[0].problems[0].field, QStringLiteral("NUMBER"));
    // Still only question 1. The good draft was held back as well, because one refused draft stops
    // the whole batch.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 1);

    // Number 2 of that exam is free, so the same two drafts now pass. Both IDs are new to the
    // file, which puts them under "added" and not "changed".
    taken.number = 2;
    stored = editor::storeDrafts(t.db(), {good, taken}, pngProblem, kNow);
    QVERIFY(stored.ok());
    // The outer parentheses keep the preprocessor from splitting the braced list at its comma into
    // extra macro arguments.
    QCOMPARE(stored.added, (QList<qint64>{2, 3}));
    const auto back = editor::loadDraft(t.db(), 2);
    QVERIFY(back);
    QCOMPARE(back->questFig, good.questFig);
    QCOMPARE(back->examName, QStringLiteral("自作問題"));
    // A question the learner adds gets an edit mark just like a changed one, stamped with the time
    // passed in and not with the system clock.
    QCOMPARE(t.db().scalar(Statement(QStringLiteral("SELECT edited_at FROM %1 WHERE ID=2").arg(schema::kEditedTable))).toString(),
             QStringLiteral("2024-05-01 21:00:00"));
}

// An edit that moves a question with answers to another middle category: its history rows move, and
// every kept figure equals a fresh count over the history afterwards.
void TestEditor::categoryMoveCarriesStatistics()
{
    TempDb t;
    // A fixed seed keeps the history the same from run to run of one build, so a failure can be
    // repeated.
    QRandomGenerator random(31);
    // Odd IDs go into category 14 and even ones into 11. Question 3 therefore leaves a category
    // that still holds answers of 1 and 5, which a wrong subtraction would disturb.
    for (int id = 1; id <= 6; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, id % 2 ? 14 : 11);
    for (int i = 0; i < 60; ++i)
        t.addAnswer(1 + random.bounded(6), random.bounded(2), QDate(2024, 4, 1).addDays(random.bounded(20)));
    // The kept figures must agree with a fresh count before the edit; only then does a difference
    // found later point to storeDrafts.
    QVERIFY(stats::reference::differencesFromFreshCount(t.db()).isEmpty());

    BankQuestion moved = *editor::loadDraft(t.db(), 3);
    // Number, name and large category change together, since a draft in which they disagree would
    // be refused before anything moved.
    moved.categoryNumber = 23;
    moved.category = QStringLiteral("法務");
    moved.categoryMain = QStringLiteral("企業と法務");
    moved.questState = QStringLiteral("誤字を直した問題文");
    // A second edit that leaves the category alone. Both questions are reported as changed, but
    // only 3 as moved, so callers can tell when category figures need reading again.
    BankQuestion typo = *editor::loadDraft(t.db(), 4);
    typo.explainState = QStringLiteral("自分の言葉の解説");
    const qint64 answersBefore = t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toLongLong();
    const editor::StoredDrafts stored = editor::storeDrafts(t.db(), {moved, typo}, pngProblem, kNow);
    QVERIFY(stored.ok());
    QCOMPARE(stored.changed, (QList<qint64>{3, 4}));
    QCOMPARE(stored.categoryMoved, QList<qint64>{3});
    // The history rows are rewritten in place. A move that deleted rows or inserted copies would
    // change this total.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toLongLong(), answersBefore);
    // No answer of question 3 may keep the old number 14, or a fresh count by category would split
    // its history in two.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\" WHERE ID=3 AND category_number<>23")).toInt(), 0);
    const QString difference = stats::reference::differencesFromFreshCount(t.db());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Moving it back leaves the figures as they were counted at first.
    moved = *editor::loadDraft(t.db(), 3);
    moved.categoryNumber = 14;
    moved.category = QStringLiteral("プロジェクトマネジメント");
    moved.categoryMain = QStringLiteral("プロジェクトマネジメント");
    // The way back takes the answers out of 23 and returns them to 14. A figure left behind in
    // either category would show up in the comparison that follows.
    QVERIFY(editor::storeDrafts(t.db(), {moved}, pngProblem, kNow).ok());
    QVERIFY(stats::reference::differencesFromFreshCount(t.db()).isEmpty());
}

void TestEditor::updateKeepsEditedQuestions_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("--replace-edited") << true;
}

// Five bank questions are written, 1 to 3 are edited, then a new bank text arrives for all five.
// With Keep, three are left alone and only 4 and 5 change. With Replace, the three count as
// replaced and also among the five changed.
void TestEditor::updateKeepsEditedQuestions()
{
    QFETCH(bool, replace);
    TempDb t;
    QList<BankQuestion> bank;
    for (int id = 1; id <= 5; ++id)
        bank << validDraft(id, QStringLiteral("2024年プロマネ1"), id);
    writeBank(t.db(), bank);
    QList<BankQuestion> edits;
    for (int id : {1, 2, 3}) {
        // Loading the stored question first carries over every other field, so the question text
        // is the only difference the edit makes.
        BankQuestion d = *editor::loadDraft(t.db(), id);
        d.questState = QStringLiteral("学習者の版 %1").arg(id);
        edits << d;
    }
    QVERIFY(editor::storeDrafts(t.db(), edits, pngProblem, kNow).ok());

    for (BankQuestion &q : bank)
        q.questState = QStringLiteral("問題集の新しい版");
    const BankSummary summary = writeBank(t.db(), bank, {}, replace ? EditedRule::Replace : EditedRule::Keep);
    QCOMPARE(summary.keptEdited.size(), replace ? 0 : 3);
    QCOMPARE(summary.replacedEdited.size(), replace ? 3 : 0);
    QCOMPARE(summary.changed, replace ? 5 : 2);
    for (int id = 1; id <= 5; ++id) {
        const QString want = !replace && id <= 3 ? QStringLiteral("学習者の版 %1").arg(id) : QStringLiteral("問題集の新しい版");
        QCOMPARE(editor::loadDraft(t.db(), id)->questState, want);
    }
    // Replacing also removes the edit marks. With Keep they stay, so the next update still
    // recognises these three.
    QCOMPARE(editedQuestions(t.db()).size(), replace ? 0 : 3);
}

void TestEditor::deleteOnlyWithoutAnswers()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2);
    t.addAnswer(1, 0, QDate(2024, 4, 1));
    // A refused deletion throws and leaves the question in place, as the count after it confirms.
    // Removing the question would leave its history rows pointing at nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, editor::deleteQuestion(t.db(), 1));
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM qbpm WHERE ID=1")).toInt(), 1);
    // The way out for a question that has answers: it is marked as set aside, while its row and
    // history stay in the file.
    editor::setUnused(t.db(), 1, true);
    QVERIFY(editor::isUnused(t.db(), 1));
    editor::deleteQuestion(t.db(), 2);
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 1);
}

void TestEditor::memoKeepsItsEdits()
{
    TempDb t;
    t.addQuestion(1);
    QCOMPARE(memo::text(t.db(), 1), QString());
    // An empty text for a question without a memo creates no row. Where a memo exists, emptying it
    // is an edit of its own, which the merge test relies on.
    memo::store(t.db(), 1, QString(), kNow); // nothing to store
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM memo")).toInt(), 0);
    memo::store(t.db(), 1, QStringLiteral("WBS は成果物で分ける"), kNow);
    // The stamp stays at 21:00:00 and does not become 21:01:00. This matters for merging, where
    // the newer stamp wins: saving an unchanged memo must not beat a real edit made in another
    // file.
    memo::store(t.db(), 1, QStringLiteral("WBS は成果物で分ける"), kNow.addSecs(60)); // the same text: no new edit
    QCOMPARE(t.db().scalar(Statement("SELECT edited_at FROM memo WHERE ID=1")).toString(), QStringLiteral("2024-05-01 21:00:00"));
    // Five characters over the limit are cut off without an error, so the stored text has exactly
    // kMaxLength characters.
    memo::store(t.db(), 1, QString(5 + memo::kMaxLength, u'a'), kNow);
    QCOMPARE(memo::text(t.db(), 1).size(), memo::kMaxLength);
    // A bank update leaves it alone.
    writeBank(t.db(), {validDraft(1, QStringLiteral("2023年プロマネ1"), 1)});
    // The update rewrites question 1 itself, yet the memo, kept in its own table under the same
    // ID, is unchanged.
    QCOMPARE(memo::text(t.db(), 1).size(), memo::kMaxLength);
}

void TestEditor::memoIsSearchedAsAnOption()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    // Question 1 has the phrase in its text, 2 only in its memo and 3 in neither, so the two
    // statements must give different results.
    t.setQuestionText(1, QStringLiteral("アーンドバリューの問題"));
    memo::store(t.db(), 2, QStringLiteral("アーンドバリューと混同しやすい"), kNow);
    memo::store(t.db(), 3, QStringLiteral("関係なし"), kNow);
    // The IDs are sorted because only membership is checked here, not the order in which a
    // selection returns its questions.
    auto ids = [&](const Statement &statement) {
        QList<qint64> found;
        QSqlQuery q = t.db().exec(statement);
        while (q.next())
            found << q.value(0).toLongLong();
        std::sort(found.begin(), found.end());
        return found;
    };
    const QString text = QStringLiteral("アーンドバリュー");
    QCOMPARE(ids(selection::byQuestionText(text, selection::SelectionMode::All)), QList<qint64>{1});
    QCOMPARE(ids(selection::byQuestionOrMemoText(text, selection::SelectionMode::All)), (QList<qint64>{1, 2}));
    // Set aside, a question is in no selection.
    editor::setUnused(t.db(), 2, true);
    QCOMPARE(ids(selection::byQuestionOrMemoText(text, selection::SelectionMode::All)), QList<qint64>{1});
}

// Each side edits its memos; after a merge either way the newer edit of each question's memo is there.
void TestEditor::memoMergesBothWays_data()
{
    QTest::addColumn<bool>("intoOther"); // merge this file into the other one, instead of the other into this
    QTest::newRow("other into this") << false;
    QTest::newRow("this into other") << true;
}

// One question for each case: 1 is newer here, 2 is newer there, 3 exists only there, 4 was
// emptied there after both sides had the same text, and 5 has a stamp that is no date. Run in both
// directions, the first four must end the same.
void TestEditor::memoMergesBothWays()
{
    QFETCH(bool, intoOther);
    TempDb here, there;
    for (TempDb *t : {&here, &there})
        for (int id = 1; id <= 5; ++id)
            t->addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    // Both moments lie before kNow, the time of the merge, so the outcome depends on the stamps of
    // the edits and not on when the files are merged.
    const QDateTime early = kNow.addDays(-2);
    const QDateTime late = kNow.addDays(-1);
    memo::store(here.db(), 1, QStringLiteral("ここで後から"), late);
    memo::store(there.db(), 1, QStringLiteral("向こうで先に"), early);
    memo::store(here.db(), 2, QStringLiteral("ここで先に"), early);
    memo::store(there.db(), 2, QStringLiteral("向こうで後から"), late);
    memo::store(there.db(), 3, QStringLiteral("向こうだけ"), early);
    memo::store(here.db(), 4, QStringLiteral("消す前"), early);
    memo::store(there.db(), 4, QStringLiteral("消す前"), early);
    // The emptied memo keeps its row and takes the later stamp. Were the row deleted, the older
    // text from the other file would look like a new memo and come back.
    memo::store(there.db(), 4, QString(), late); // emptied later on the other side
    // A hand-made row that is no memo: skipped.
    there.db().exec(Statement("INSERT INTO memo (ID,memo_text,edited_at) VALUES (5,'壊れた日時','昨日')"));

    TempDb &target = intoOther ? there : here;
    TempDb &source = intoOther ? here : there;
    // mergeFrom takes the source as a path, so the test's own connection to that file is closed
    // first.
    source.close();
    merge::mergeFrom(target.db(), source.path(), kNow);
    QCOMPARE(memo::text(target.db(), 1), QStringLiteral("ここで後から"));
    QCOMPARE(memo::text(target.db(), 2), QStringLiteral("向こうで後から"));
    QCOMPARE(memo::text(target.db(), 3), QStringLiteral("向こうだけ"));
    QCOMPARE(memo::text(target.db(), 4), QString());
    // Skipping applies to what is brought in. When the malformed row already sits in the target it
    // is left as it was; when it sits in the source nothing arrives and the memo reads as empty.
    QCOMPARE(memo::text(target.db(), 5), intoOther ? QStringLiteral("壊れた日時") : QString());
    // Merging again brings nothing new.
    merge::mergeFrom(target.db(), source.path(), kNow.addSecs(60));
    QCOMPARE(memo::text(target.db(), 1), QStringLiteral("ここで後から"));
}

void TestEditor::formRoundTrip()
{
    QuestionEditForm form;
    BankQuestion d = validDraft(7, QStringLiteral("2024年プロマネ2"), 12, 9);
    d.keyword = QStringLiteral("正規化");
    d.explainState = QStringLiteral("解説\n二行目");
    d.point = QStringLiteral("要点");
    d.source = QStringLiteral("2024年プロマネ2 問12");
    d.questFig = png(30, 30);
    form.setExamNames({QStringLiteral("2024年プロマネ2"), QStringLiteral("自作問題")});
    form.setDraft(d);
    // Filling the fields from setDraft changes many widgets but must not count as an edit, or
    // opening a question would already leave it unsaved.
    QVERIFY(!form.isModified());
    QVERIFY(form.problems().isEmpty());
    const BankQuestion back = form.draft();
    QCOMPARE(back.id, d.id);
    QCOMPARE(back.examName, d.examName);
    QCOMPARE(back.number, d.number);
    QCOMPARE(back.categoryNumber, d.categoryNumber);
    QCOMPARE(back.category, d.category);
    QCOMPARE(back.answer, d.answer);
    QCOMPARE(back.correct, d.correct);
    QCOMPARE(back.explainState, d.explainState);
    QCOMPARE(back.source, d.source);
    // The PNG set with the draft must come back byte for byte; a changed figure would turn an edit
    // of the text into an edit of the figure too.
    QCOMPARE(back.questFig, d.questFig);

    // Connected only after setDraft, so the signals counted come from the change below and not
    // from loading.
    QSignalSpy changed(&form, &QuestionEditForm::draftChanged);
    control<QComboBox>(&form, "cbxEditLarge")->setCurrentText(QStringLiteral("企業と法務"));
    QVERIFY(changed.count() >= 1);
    QVERIFY(form.isModified());
    QCOMPARE(form.draft().categoryMain, QStringLiteral("企業と法務"));
    // Choosing another large category also selects a middle category within it. The old 9 does not
    // belong there, and keeping it would make the draft contradict itself.
    QCOMPARE(form.draft().categoryNumber, 22);
    // A JPEG or any other image becomes PNG bytes.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    // The buffer writes into the byte array, which gives real BMP bytes without a file on disk.
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    QVERIFY(form.setExplainFigure(bmp));
    // pngProblem accepts the bytes, so the form has converted them. Only PNG may reach storage, as
    // checkDraft applies the same check.
    QVERIFY(pngProblem(form.draft().explainFig).isEmpty());
}

void TestEditor::formShowsChecksBesideFields()
{
    QuestionEditForm form;
    form.show();
    form.setDraft(validDraft(1));
    // isHidden reads the label's own hidden flag and not whether it can be seen on screen. The
    // labels are found by column name, the same names that FieldProblem carries.
    QVERIFY(control<QLabel>(&form, "lblProblem_EXAM_NAME")->isHidden());
    control<QComboBox>(&form, "cbxEditExam")->setCurrentText(QStringLiteral("2024年プロマネ3"));
    QVERIFY(!control<QLabel>(&form, "lblProblem_EXAM_NAME")->isHidden());
    QVERIFY(control<QLabel>(&form, "lblProblem_EXAM_NAME")->text().contains(QStringLiteral("2024年プロマネ3")));
    control<QLineEdit>(&form, "edtEditChoice2")->clear();
    QVERIFY(control<QLabel>(&form, "lblProblem_ANSWER")->text().contains(QStringLiteral("選択肢イが空です")));
    // Bytes that cannot be read as an image are turned down with false, and the reason appears
    // beside the figure at once, without waiting for a save.
    QVERIFY(!form.setQuestionFigure("no image"));
    QVERIFY(!control<QLabel>(&form, "lblProblem_QUEST_FIG")->isHidden());
    control<QComboBox>(&form, "cbxEditExam")->setCurrentText(QStringLiteral("参考書A"));
    QVERIFY(control<QLabel>(&form, "lblProblem_EXAM_NAME")->isHidden());
    // A clash found only against the stored questions is handed to the form from outside. A
    // problem with NUMBER appears on the exam name's label, so the two fields share one place for
    // messages.
    form.showProblems({{QStringLiteral("NUMBER"), QStringLiteral("参考書A の問1 は既にあります (ID 9)")}});
    QVERIFY(control<QLabel>(&form, "lblProblem_EXAM_NAME")->text().contains(QStringLiteral("既にあります")));
}

namespace {

BankEditPage *editPage(WindowSession &s)
{
    return s.window->page<BankEditPage>();
}

// Picks the setter by the widget's type; a widget of another type is left as it is. Setting text
// from code does not emit editingFinished, so a test that depends on that signal has to emit it
// itself.
void typeInto(QWidget *root, const char *name, const QString &text)
{
    QWidget *w = control(root, name);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(text);
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setCurrentText(text);
}

} // namespace

// A learner adds a question of their own with a figure pasted from the clipboard: it is stored with the
// figure, the menu's exam list offers its set, and the study page shows it.
void TestEditor::pageAddsAQuestionWithAPastedFigure()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 9);
    WindowSession s(t, kNow);
    Database &db = *s.window->session().database();
    BankEditPage *page = editPage(s);
    // Follows the model through the whole test and turns any inconsistent row or reset signal into
    // a test failure, including those caused by the save below.
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    s.window->PageControl1()->setCurrentWidget(page);
    QCOMPARE(page->model()->rowCount(), 2);

    click(page, "btnNewQuestion");
    QVERIFY(!control(page, "tblBank")->isEnabled()); // unsaved: the list waits
    QCOMPARE(text(page, "lblDraftId"), QStringLiteral("3"));
    QCOMPARE(control<QComboBox>(page, "cbxEditExam")->currentText(), QStringLiteral("自作問題"));
    // Numbered after the last question of the exam it goes into.
    typeInto(page, "cbxEditExam", QStringLiteral("2023年プロマネ1"));
    // Renumbering waits for the end of input, which setting the text does not signal. The exam
    // holds questions 1 and 2, so 3 is offered; the new set below has none and starts at 1.
    emit control<QComboBox>(page, "cbxEditExam")->lineEdit()->editingFinished();
    QCOMPARE(control<QSpinBox>(page, "spnEditNumber")->value(), 3);
    typeInto(page, "cbxEditExam", QStringLiteral("参考書A"));
    emit control<QComboBox>(page, "cbxEditExam")->lineEdit()->editingFinished();
    QCOMPARE(control<QSpinBox>(page, "spnEditNumber")->value(), 1);
    typeInto(page, "memEditQuestion", QStringLiteral("架空の図の問題"));
    typeInto(page, "edtEditChoice1", QStringLiteral("一"));
    typeInto(page, "edtEditChoice2", QStringLiteral("二"));
    typeInto(page, "edtEditChoice3", QStringLiteral("三"));
    QVERIFY(!control(page, "lblProblem_ANSWER")->isHidden()); // エ is still empty
    click(page, "btnSaveQuestion");
    QCOMPARE(db.scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 2); // refused: nothing stored
    QVERIFY(text(page, "lblEditState").contains(QStringLiteral("保存していません")));
    typeInto(page, "edtEditChoice4", QStringLiteral("四"));
    QImage figure(60, 40, QImage::Format_RGB32);
    figure.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(figure);
    click(page, "btnQuestFigPaste");
    QVERIFY(control<FigureView>(page, "figEditQuest")->hasImage());
    typeInto(page, "edtEditSource", QStringLiteral("参考書A p.12"));
    click(page, "btnSaveQuestion");
    // Checked after the refused save as well as the good one: the refusal is told in lblEditState
    // and adds nothing to the log.
    QCOMPARE(s.log.texts, QStringList());

    const auto stored = editor::loadDraft(db, 3);
    QVERIFY(stored);
    QCOMPARE(stored->examName, QStringLiteral("参考書A"));
    // The form joins its four separate choice fields into the lettered lines that the answer
    // column holds.
    QCOMPARE(stored->answer, QStringLiteral("ア　一\nイ　二\nウ　三\nエ　四"));
    QCOMPARE(stored->source, QStringLiteral("参考書A p.12"));
    // Only the size is compared, because the page encodes the clipboard image as PNG itself and
    // the test has no bytes to hold against it.
    QCOMPARE(QImage::fromData(stored->questFig).size(), QSize(60, 40));
    QVERIFY(control(page, "tblBank")->isEnabled());
    QCOMPARE(page->model()->rowCount(), 3);
    QCOMPARE(page->currentId(), 3);

    auto *exams = s.window->findChild<QComboBox *>(QStringLiteral("cbxExamSelect2"));
    // Own sets follow the papers, so the new one is the last entry. The list is refreshed by the
    // save, with its count of questions, while the window stays open.
    QCOMPARE(exams->itemText(exams->count() - 1), QStringLiteral("参考書A（1問）"));
    s.window->session().jumpToQuestion(3);
    QCOMPARE(text(s.w(), "dbmQuest_state"), QStringLiteral("架空の図の問題"));
    QVERIFY(control<FigureView>(s.w(), "dbiQuest_fig")->hasImage());
    QCOMPARE(text(s.w(), "lblSource"), QStringLiteral("出典: 参考書A p.12"));
}

// From the study page the learner opens the question they are on, fixes a typo and moves it to another
// category: the study page shows the fixed text at once, and the category figures move with its answers.
void TestEditor::studyPageEditFixesATypoAndMovesACategory()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 14);
    t.answer(2, 1, QDate(2024, 4, 30));
    t.answer(2, 0, QDate(2024, 4, 30));
    WindowSession s(t, kNow);
    Database &db = *s.window->session().database();
    SessionChanges changes(s.window->session());
    s.window->PageControl1()->setCurrentIndex(1);
    click(s.w(), "Button2"); // on to question 2
    QCOMPARE(text(s.w(), "dbeID"), QStringLiteral("2"));
    // The shortcut goes to the widget that has the focus, and there is one only in an active
    // window. Without the wait, focusWidget() could still be null when the key is sent.
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    s.window->page<StudyPage>()->focusAnswerList();
    QVERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    BankEditPage *page = editPage(s);
    QCOMPARE(s.window->PageControl1()->currentWidget(), page);
    QCOMPARE(page->currentId(), 2);
    QVERIFY(!control(page, "btnDeleteQuestion")->isEnabled()); // it has answers

    typeInto(page, "memEditQuestion", QStringLiteral("誤字を直した問題文"));
    control<QComboBox>(page, "cbxEditLarge")->setCurrentText(QStringLiteral("技術要素"));
    auto *middle = control<QComboBox>(page, "cbxEditMiddle");
    // The large category is set first so that the middle list contains 9. If it did not, findData
    // would return -1 and the list would be left with no selection.
    middle->setCurrentIndex(middle->findData(9));
    click(page, "btnSaveQuestion");
    QCOMPARE(s.log.texts, QStringList());
    // One save announces one change, carrying both the edited ID and the fact that its category
    // moved; listeners need no second notice for the figures.
    QCOMPARE(changes.count(SessionChange::Kind::QuestionsEdited), 1);
    QVERIFY(changes.all.last().categoryMoved);
    QCOMPARE(changes.all.last().editedIds, QList<qint64>{2});

    QCOMPARE(text(s.w(), "dbeID"), QStringLiteral("2")); // the study page stays on it
    QCOMPARE(text(s.w(), "dbmQuest_state"), QStringLiteral("誤字を直した問題文"));
    QCOMPARE(text(s.w(), "dbeCategory"), QStringLiteral("データベース"));
    QVERIFY(stats::reference::differencesFromFreshCount(db).isEmpty());
    QueryDataset &categories = s.window->session().qryMcatCRate();
    // Question 2 is the only one with answers, so there is one category row, and it is now 9. A
    // second row would mean that figures for 14 had been left behind.
    QCOMPARE(categories.recordCount(), 1);
    QCOMPARE(categories.value(0, 0).toInt(), 9);
    // A bank update keeps the learner's version.
    QCOMPARE(editedQuestions(db), QSet<qint64>{2});
}

// An edit reads the set again as it is: a set of unanswered questions keeps the one just answered.
void TestEditor::editKeepsTheSetAsItIs()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    WindowSession s(t, kNow);
    Database &db = *s.window->session().database();
    StudySession &session = s.window->session();
    // The selection's condition stops matching question 2 once it is answered, which is what makes
    // a second run of the selection differ from a second reading of the same set.
    session.applySelection(selection::allByMode(selection::SelectionMode::Unanswered));
    s.window->PageControl1()->setCurrentIndex(1);
    click(s.w(), "Button2"); // on to question 2
    control<QComboBox>(s.w(), "cbxAns")->setCurrentIndex(0);
    click(s.w(), "Button1");
    BankQuestion d = *editor::loadDraft(db, 2);
    d.point = QStringLiteral("書き足したポイント");
    QVERIFY(session.storeDrafts({d}, pngProblem).ok());
    // Selecting unanswered questions afresh would return 2 rows and move the learner off the
    // question just edited. The set keeps its 3 members and its position.
    QCOMPARE(session.qryQuestSelect().recordCount(), 3);
    QCOMPARE(text(s.w(), "dbeID"), QStringLiteral("2"));
    QCOMPARE(text(s.w(), "dbmPoint"), QStringLiteral("書き足したポイント"));
    QCOMPARE(s.log.texts, QStringList());
}

void TestEditor::pageDeletesOnlyUnansweredQuestions()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2);
    t.answer(1, 0, QDate(2024, 4, 30));
    WindowSession s(t, kNow);
    Database &db = *s.window->session().database();
    BankEditPage *page = editPage(s);
    QStringList asked;
    // Takes the place of the confirmation dialog, which would otherwise wait for a click. It
    // records each question and agrees to it.
    page->setConfirm([&](QWidget *, const QString &question) {
        asked << question;
        return true;
    });
    s.window->PageControl1()->setCurrentWidget(page);
    QVERIFY(page->openQuestion(1));
    QVERIFY(!control(page, "btnDeleteQuestion")->isEnabled());
    // click() behaves like the learner's own click and emits clicked, which setChecked would not
    // do.
    control<QCheckBox>(page, "chkUnusedQuestion")->click(); // set aside instead
    QVERIFY(editor::isUnused(db, 1));
    // The bank list still counts the question that was set aside; here it must remain reachable so
    // that it can be brought back into use.
    QCOMPARE(text(page, "lblBankCount"), QStringLiteral("2 問"));
    QVERIFY(page->openQuestion(2));
    QVERIFY(control(page, "btnDeleteQuestion")->isEnabled());
    click(page, "btnDeleteQuestion");
    // One confirmation in total, for the deletion: setting question 1 aside asked nothing, since
    // it can be undone.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(db.scalar(Statement("SELECT count(*) FROM qbpm")).toInt(), 1);
    QCOMPARE(page->model()->rowCount(), 1);
    // The menu's lists hold no question that is set aside.
    auto *exams = s.window->findChild<QComboBox *>(QStringLiteral("cbxExamSelect2"));
    // Question 1 is set aside and 2 is deleted, so the exam has nothing left to offer and drops
    // out of the list.
    QCOMPARE(exams->count(), 0);
    QCOMPARE(s.log.texts, QStringList());
}

void TestEditor::memoOnTheStudyPageOnceAnswered()
{
    TempDb t;
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 1);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2);
    WindowSession s(t, kNow);
    Database &db = *s.window->session().database();
    s.window->PageControl1()->setCurrentIndex(1);
    QWidget *w = s.w();
    // Hidden until the question is answered, because the learner's note may give the answer away.
    QVERIFY(control(w, "wgtMemo")->isHidden());
    control<QComboBox>(w, "cbxAns")->setCurrentIndex(0);
    click(w, "Button1");
    QVERIFY(!control(w, "wgtMemo")->isHidden());
    typeInto(w, "memMemo", QStringLiteral("アは定義そのもの"));
    // Stores the typed text at once, so the check of the database below need not wait for the page
    // to do it in its own time.
    QVERIFY(s.window->page<StudyPage>()->notes()->flushMemo());
    QCOMPARE(memo::text(db, 1), QStringLiteral("アは定義そのもの"));
    click(w, "Button2"); // the next question is not answered yet
    QVERIFY(control(w, "wgtMemo")->isHidden());
    // Typed and left without waiting: stored when another question is shown.
    s.window->session().jumpToQuestion(1);
    // Question 1 was answered before, but shown again it has to be answered again. The memo then
    // appears with the text stored the first time.
    control<QComboBox>(w, "cbxAns")->setCurrentIndex(1);
    click(w, "Button1");
    QCOMPARE(text(w, "memMemo"), QStringLiteral("アは定義そのもの"));
    typeInto(w, "memMemo", QStringLiteral("書き直したメモ"));
    // Leaving the page for the first tab stores the pending text without a call to flushMemo.
    // Otherwise the last words typed before leaving would be lost.
    s.window->PageControl1()->setCurrentIndex(0);
    QCOMPARE(memo::text(db, 1), QStringLiteral("書き直したメモ"));
    QCOMPARE(s.log.texts, QStringList());
}

// These tests use widgets, the clipboard and keyboard focus, so they need a full QApplication and
// not the GUI-less main.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
