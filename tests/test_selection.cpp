// Question selection: every statement of the menu's nine panels run on a small bank with a scripted
// answer history, and the panels driven through the real window on a fixed clock.
#include "fixtures.h"

#include "ui/menu/menupage.h"
#include "reference.h"
#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "ui/menu/selectionpanels.h"
#include "core/selection/statements.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::selection;
using namespace mirevo::test;

// Makes Statement storable in a QVariant, which addColumn, newRow and QFETCH need to carry a whole
// statement as test data. The macro stands at global scope with the full name, ahead of the first
// column of this type.
Q_DECLARE_METATYPE(mirevo::Statement)
using Ids = QList<int>;

namespace {

// The day the scripted histories are counted back from. The window tests run on a clock set to the
// same date, so a panel that asks for today and a statement given kToday mean the same day.
const QDate kToday(2024, 5, 1);

// Runs the statement and returns its question ids in row order, so a comparison checks the sorting
// as well as the filter. The field is read by name, so the extra draw key column of a random draw
// does no harm.
Ids idsOf(Database &db, const Statement &statement)
{
    QSqlQuery q = db.exec(statement);
    Ids out;
    while (q.next())
        out << q.value(QStringLiteral("ID")).toInt();
    return out;
}

// The same list for a set the window already holds, read through walk rather than by running the
// statement again: it shows what the learner would step through. Tests compare it with ids written
// out by hand.
Ids idsOf(const QueryDataset &query)
{
    Ids out;
    query.walk([&](int row) { out << query.value(row, query.columnIndex(list::kId)).toInt(); });
    return out;
}

// Takes its list by value, so the caller's order survives. Used for random draws, where only the
// membership can be predicted.
Ids sorted(Ids ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Eight questions over four exams and five middle categories, with last-answer marks, check marks
// (one taken off) and question texts for the searches. Newest exam first, then by number, they come
// as 6, 2, 1, 5, 8, 7, 4, 3.
void filterBank(TempDb &t)
{
    // Numbers within an exam run against the ids (question 3 is number 5, question 7 is number 1).
    // Ordering by id and ordering by exam and number therefore give different lists: 3, 4, 7
    // against 7, 4, 3 for this exam.
    const QString e2008 = QStringLiteral("2008年プロマネ");
    t.addQuestion(1, QStringLiteral("2023年プロマネ1"), 2, 14);
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 1, 14);
    t.addQuestion(3, e2008, 5, 14);
    t.addQuestion(4, e2008, 3, 10);
    t.addQuestion(5, QStringLiteral("2022年プロマネ2"), 4, 11);
    t.addQuestion(6, QStringLiteral("2023年プロマネ2"), 7, 10);
    t.addQuestion(7, e2008, 1, 15);
    t.addQuestion(8, QStringLiteral("2010年プロマネ1"), 9, 9);
    // The second argument is 1 for a wrong answer and 0 for a right one. Questions 1, 3 and 5 end
    // up wrong, 2 and 7 right, and 4, 6 and 8 have no answer at all.
    t.answer(1, 1, kToday);
    t.answer(2, 0, kToday);
    t.answer(3, 1, kToday);
    t.answer(5, 1, kToday);
    t.answer(7, 0, kToday);
    // A check mark is the text ◆ and a removed one is a blank, not a missing value. Question 5
    // holds such a blank and must stay out of the checked selections.
    t.setCheck(2, QStringLiteral("◆"));
    t.setCheck(4, QStringLiteral("◆"));
    t.setCheck(5, QStringLiteral(" "));
    t.setCheck(6, QStringLiteral("◆"));
    // Each text carries one trap for the search: a single and a double quote in 2, a percent sign
    // in 3, two blanks in a row in 4 and an underscore in 5.
    t.setQuestionText(1, QStringLiteral("プロジェクトマネージャの役割"));
    t.setQuestionText(2, QStringLiteral("It's a \"quoted\" WBS"));
    t.setQuestionText(3, QStringLiteral("進捗率100%の報告"));
    t.setQuestionText(4, QStringLiteral("リスク  対応"));
    t.setQuestionText(5, QStringLiteral("A_B間の通信"));
}

// Questions answered `wrong` times wrongly and `right` times correctly, in that order, on one day.
void answerTimes(TempDb &t, int id, int wrong, int right)
{
    // One transaction around the whole history, because some callers ask for up to 1000 answers
    // and a commit for each would be slow. The right answers come last, so the last answer is
    // wrong only when `right` is 0.
    t.db().transaction([&] {
        for (int i = 0; i < wrong; ++i)
            t.answer(id, 1, kToday);
        for (int i = 0; i < right; ++i)
            t.answer(id, 0, kToday);
    });
}

// Finds a radio group by its object name. A missing group ends the run through qFatal: QVERIFY
// returns without a value and so cannot be used in a function that returns a pointer.
QGroupBox *group(QWidget *root, const char *name)
{
    auto *g = root->findChild<QGroupBox *>(QString::fromLatin1(name));
    if (!g)
        qFatal("no radio group %s", name);
    return g;
}

// The captions in child order, the order in which the buttons were added to the group. That is
// also the order behind the index given to choose.
QStringList itemsOf(QGroupBox *g)
{
    QStringList out;
    for (auto *b : g->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        out << b->text();
    return out;
}

// Picks an item of a group by its zero-based position, with a real click instead of setChecked, so
// that the window's own handling runs. A failed check returns from this helper alone: the failure
// is recorded and the calling test goes on.
void choose(QWidget *root, const char *groupName, int index)
{
    auto items = group(root, groupName)->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    // A radio button reacts only over its circle and caption, so a click in the middle of a wide
    // button with a short caption could miss. Five pixels from the left edge, at half height, hits
    // the circle.
    QTest::mouseClick(items.at(index), Qt::LeftButton, {}, QPoint(5, items.at(index)->height() / 2));
    QVERIFY(items.at(index)->isChecked());
}

// Clicks a button by object name. The events go straight to the widget found, so a menu button can
// be pressed while the study page is in front, as several tests do after a selection has opened
// that page.
void press(QWidget *root, const char *button)
{
    auto *b = root->findChild<QPushButton *>(QString::fromLatin1(button));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The window, exposed before a test clicks in it.
struct Session : WindowSession
{
    // Opens the window through WindowSession on the given time. Failure to appear ends the run
    // with qFatal, since a QVERIFY here would leave only the constructor and let the test click in
    // a window that is not there.
    Session(TempDb &t, const QDateTime &now) : WindowSession(t, now)
    {
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not exposed");
    }
};

// Reads a line edit by name, with the same hard stop as group when there is none, so that an empty
// result means an empty edit and not a misspelt name.
QString textOf(QWidget *root, const char *edit)
{
    auto *e = root->findChild<QLineEdit *>(QString::fromLatin1(edit));
    if (!e)
        qFatal("no edit %s", edit);
    return e->text();
}

// The number of questions in the current set as the menu shows it. It is text, so tests compare it
// with strings such as "3".
QString edtRC(QWidget *root)
{
    return textOf(root, "edtRC");
}

} // namespace

// The tests come in two halves. The first runs statements straight on a database, the second
// drives the panels of a real window and reads the resulting set from its session. Each test
// builds its own TempDb, so none depends on what another left behind.
class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row. Renaming one of the two without the other would leave the test without its rows.
    void filters_data();
    void filters();
    void everySelectionHasTheListColumns();
    void filteredSelectionsSearchAnIndex_data();
    void filteredSelectionsSearchAnIndex();
    void wrongLastTimeFollowsTheLastAnswer();
    void daysSinceWrongAnswer_data();
    void daysSinceWrongAnswer();
    void correctRate_data();
    void correctRate();
    void answerCounts_data();
    void answerCounts();
    void drawPools();
    void drawOfMoreThanThePoolShufflesTheWholePool();

    void panelsAsTheLearnerSeesThem();
    void emptyChoiceChangesNothing_data();
    void emptyChoiceChangesNothing();
    void examListHoldsTheBanksExams();
    void examPanelSelectsItsExamById();
    void choiceMatchingNothingKeepsTheSet();
    void selectionCanLeaveTheMenuInFront();
    void searchPanelTakesQuotesAndBlanks();
    void todayComesFromTheClock();
    void historyPanelsReadTheirGroups();
    void historySelectionsMatchTheWholeHistory_data();
    void historySelectionsMatchTheWholeHistory();
    void databaseErrorEndsTheSelection();
};

// Expected ids for filterBank, in the exact order the statement must return them. Where a row
// departs from newest exam first, then number, its name says so.
void TestSelection::filters_data()
{
    QTest::addColumn<Statement>("statement");
    QTest::addColumn<Ids>("ids");
    using M = SelectionMode;
    const QString e2008 = QStringLiteral("2008年プロマネ");
    const QString pm = QStringLiteral("プロジェクトマネジメント");
    const QString network = QStringLiteral("ネットワーク");
    const QString tech = QStringLiteral("技術要素");

    // Questions 6, 8 and 4 have no answer. Their exams are 2023, 2010 and 2008, hence this order
    // rather than 4, 6, 8.
    QTest::newRow("all unanswered") << allByMode(M::Unanswered) << Ids{6, 8, 4};
    QTest::newRow("all wrong") << allByMode(M::WrongLastTime) << Ids{1, 5, 3};
    QTest::newRow("all checked, a mark taken off is not") << allByMode(M::Checked) << Ids{6, 2, 4};
    QTest::newRow("all") << allByMode(M::All) << Ids{6, 2, 1, 5, 8, 7, 4, 3};

    QTest::newRow("exam unanswered") << byExam(e2008, M::Unanswered) << Ids{4};
    QTest::newRow("exam wrong") << byExam(e2008, M::WrongLastTime) << Ids{3};
    QTest::newRow("exam checked") << byExam(QStringLiteral("2023年プロマネ1"), M::Checked) << Ids{2};
    // This is the one exam row with several results, so it is the one that fixes the order by id.
    // By question number the same three would come as 7, 4, 3.
    QTest::newRow("exam all, by id") << byExam(e2008, M::All) << Ids{3, 4, 7};

    QTest::newRow("middle unanswered") << byMiddleCategory(network, M::Unanswered) << Ids{6, 4};
    QTest::newRow("middle wrong") << byMiddleCategory(pm, M::WrongLastTime) << Ids{1, 3};
    QTest::newRow("middle checked") << byMiddleCategory(pm, M::Checked) << Ids{2};
    QTest::newRow("middle all") << byMiddleCategory(pm, M::All) << Ids{2, 1, 3};

    // The large category covers middle categories 9, 10 and 11 of the bank. Category number sorts
    // before exam, so question 8 (category 9, exam of 2010) precedes question 6 (category 10, exam
    // of 2023).
    QTest::newRow("large unanswered") << byLargeCategory(tech, M::Unanswered) << Ids{8, 6, 4};
    QTest::newRow("large wrong") << byLargeCategory(tech, M::WrongLastTime) << Ids{5};
    QTest::newRow("large checked") << byLargeCategory(tech, M::Checked) << Ids{6, 4};
    QTest::newRow("large all, by category number first") << byLargeCategory(tech, M::All) << Ids{8, 6, 4, 5};

    // The exam names contain this text too, yet question 1 alone is expected: the search looks at
    // the question text and at nothing else.
    QTest::newRow("text, part of a word") << byQuestionText(QStringLiteral("マネ"), M::All) << Ids{1};
    QTest::newRow("text unanswered") << byQuestionText(QStringLiteral("リスク"), M::Unanswered) << Ids{4};
    QTest::newRow("text wrong") << byQuestionText(QStringLiteral("の"), M::WrongLastTime) << Ids{1, 5, 3};
    QTest::newRow("text checked") << byQuestionText(QStringLiteral("WBS"), M::Checked) << Ids{2};
    QTest::newRow("single quote is a character") << byQuestionText(QStringLiteral("'"), M::All) << Ids{2};
    QTest::newRow("double quote is a character") << byQuestionText(QStringLiteral("\""), M::All) << Ids{2};
    QTest::newRow("quote that would end a literal") << byQuestionText(QStringLiteral("It's"), M::All) << Ids{2};
    // Two blanks are an ordinary search text and find the pair of blanks in question 4. A trimmed
    // text would be empty and match everything.
    QTest::newRow("blanks only search blanks") << byQuestionText(QStringLiteral("  "), M::All) << Ids{4};
    // A percent sign matches any run of characters, so all eight questions come, not just question
    // 3 whose text contains one. The full order shows that the search keeps the usual sorting.
    QTest::newRow("percent is a wildcard") << byQuestionText(QStringLiteral("%"), M::All)
                                           << Ids{6, 2, 1, 5, 8, 7, 4, 3};
    // The underscore stands for any one character, so 1_0 finds the 100 in question 3. Read
    // literally it would find nothing, since the one text with an underscore has it between A and
    // B.
    QTest::newRow("underscore is a wildcard") << byQuestionText(QStringLiteral("1_0"), M::All) << Ids{3};

    // An exam that is not in the bank gives an empty result, not an error.
    QTest::newRow("exam nobody has") << byExam(QStringLiteral("2004年プロマネ"), M::All) << Ids{};
}

// QCOMPARE on the lists checks membership, order and absence of duplicates in one step.
void TestSelection::filters()
{
    QFETCH(Statement, statement);
    QFETCH(Ids, ids);
    TempDb t;
    filterBank(t);
    QCOMPARE(idsOf(t.db(), statement), ids);
}

// The rows of any selection are read through the same set of columns, so each kind of statement
// must give the same names in the same order. A selection with a column missing or moved would
// break whatever reads the set.
void TestSelection::everySelectionHasTheListColumns()
{
    TempDb t;
    filterBank(t);
    QStringList columns;
    for (const Column &column : listColumns())
        columns << column.name();
    // The value x matches nothing in the bank. That does not matter here, because a query reports
    // its column names even when it returns no rows.
    const QList<Statement> statements{
        allQuestions(),
        allByMode(SelectionMode::All),
        byExam(QStringLiteral("x"), SelectionMode::Unanswered),
        byMiddleCategory(QStringLiteral("x"), SelectionMode::WrongLastTime),
        byLargeCategory(QStringLiteral("x"), SelectionMode::Checked),
        byQuestionText(QStringLiteral("x"), SelectionMode::All),
        byWrongDay(WrongDays::FifteenOrMoreDaysAgo, kToday),
        byCorrectRate(RateRange::Zero),
        byCorrectRate(RateRange::From80To100),
        byAnswerCount(Counted::Correct, kTimesOrMore),
    };
    // Takes the names from the record of the executed query, that is from what the database
    // returns and not from the SQL text.
    auto columnsOf = [&](const Statement &s) {
        const QSqlRecord record = t.db().exec(s).record();
        QStringList out;
        for (int i = 0; i < record.count(); ++i)
            out << record.fieldName(i);
        return out;
    };
    for (const Statement &s : statements)
        QCOMPARE(columnsOf(s), columns);
    // A draw carries one more column at the end, the random key it is ordered by. Being last, it
    // leaves the positions of the list columns unchanged.
    for (DrawPool pool : {DrawPool::All, DrawPool::WrongAtLeastOnce, DrawPool::Unanswered})
        QCOMPARE(columnsOf(randomDraw(pool, 25)), columns + QStringList{kDrawKey.name()});
}

// One row for each way of filtering that an index can serve. The search by question text has no
// row: a pattern that may start anywhere in the text cannot be looked up by key.
void TestSelection::filteredSelectionsSearchAnIndex_data()
{
    QTest::addColumn<Statement>("statement");
    QTest::newRow("exam") << byExam(QStringLiteral("2008年プロマネ"), SelectionMode::All);
    QTest::newRow("middle category") << byMiddleCategory(QStringLiteral("x"), SelectionMode::All);
    QTest::newRow("large category") << byLargeCategory(QStringLiteral("x"), SelectionMode::All);
    QTest::newRow("unanswered") << allByMode(SelectionMode::Unanswered);
    QTest::newRow("wrong last time") << allByMode(SelectionMode::WrongLastTime);
    QTest::newRow("checked") << allByMode(SelectionMode::Checked);
    QTest::newRow("wrong days ago") << byWrongDay(WrongDays::ThreeToSevenDaysAgo, kToday);
    QTest::newRow("all") << allByMode(SelectionMode::All);
}

// The question rows are large (texts and figures): a selection finds its rows through an index, or reads
// them from the index that holds every listed field, instead of reading the whole table.
void TestSelection::filteredSelectionsSearchAnIndex()
{
    QFETCH(Statement, statement);
    TempDb t;
    filterBank(t);
    Statement explain = statement;
    // Only the SQL of the copy changes; the bound values stay with it, so the plan is made for the
    // statement as the program would run it. The prefix makes SQLite describe its steps instead of
    // returning questions.
    explain.sql.prepend(QStringLiteral("EXPLAIN QUERY PLAN "));
    QSqlQuery plan = t.db().exec(explain);
    QStringList steps;
    while (plan.next())
        steps << plan.value(QStringLiteral("detail")).toString();
    const QString all = steps.join(QStringLiteral("; "));
    // SEARCH means that rows are reached by key, COVERING INDEX that the index alone supplies the
    // fields. A plain scan of the table has neither phrase and fails, with the joined plan steps
    // as the message.
    QVERIFY2(all.contains(QStringLiteral("SEARCH qbpm USING")) || all.contains(QStringLiteral("USING COVERING INDEX")),
             qPrintable(all));
}

// Two questions with mirrored histories. A statement that looked for any wrong answer would return
// both, and one that looked at the first answer would return question 1; the right result is
// question 2 alone.
void TestSelection::wrongLastTimeFollowsTheLastAnswer()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 1, kToday.addDays(-1));
    t.answer(1, 0, kToday); // wrong, then right
    t.answer(2, 0, kToday.addDays(-1));
    t.answer(2, 1, kToday); // right, then wrong
    QCOMPARE(idsOf(t.db(), allByMode(SelectionMode::WrongLastTime)), Ids{2});
    QCOMPARE(idsOf(t.db(), allByMode(SelectionMode::Unanswered)), Ids{});
    // Answered correctly since, so no longer under any day range.
    for (int days = 0; days <= int(WrongDays::FifteenOrMoreDaysAgo); ++days)
        QCOMPARE(idsOf(t.db(), byWrongDay(WrongDays(days), kToday)), days == 0 ? Ids{2} : Ids{});
}

// The cases sit on both sides of each boundary: the ranges are 0, 1 and 2 days, then 3 to 7, 8 to
// 14, and 15 or more. `range` is the index of the one range that must contain the question.
void TestSelection::daysSinceWrongAnswer_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<int>("range"); // -1: no range
    QTest::newRow("today") << kToday << 0 << 0;
    // One day before 1 May is 30 April. Together with the year end and leap day rows, this catches
    // day differences worked out from the digits of a date instead of from the calendar.
    QTest::newRow("yesterday, over a month end") << kToday << 1 << 1;
    QTest::newRow("yesterday, over a year end") << QDate(2025, 1, 1) << 1 << 1;
    QTest::newRow("two days, over a leap day") << QDate(2024, 3, 1) << 2 << 2;
    QTest::newRow("3") << kToday << 3 << 3;
    QTest::newRow("7") << kToday << 7 << 3;
    QTest::newRow("8") << kToday << 8 << 4;
    QTest::newRow("14") << kToday << 14 << 4;
    QTest::newRow("15") << kToday << 15 << 5;
    QTest::newRow("400") << kToday << 400 << 5;
    // The answer is dated 2 May while today is 1 May, a difference of -1. No range may take it in,
    // least of all the one for today.
    QTest::newRow("tomorrow (clock set back)") << kToday << -1 << -1;
}

// Tries all the ranges for each row, so the question must be in the expected one and in no other.
// Questions 2 and 3 are there to be left out: one was answered correctly on the same day, the
// other has no answer day to compare.
void TestSelection::daysSinceWrongAnswer()
{
    QFETCH(QDate, today);
    QFETCH(int, daysAgo);
    QFETCH(int, range);
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.addQuestion(3);
    t.answer(1, 1, today.addDays(-daysAgo));
    t.answer(2, 0, today.addDays(-daysAgo)); // right: never under a range
    // question 3 never answered: no study_date
    for (int r = 0; r <= int(WrongDays::FifteenOrMoreDaysAgo); ++r)
        QCOMPARE(idsOf(t.db(), byWrongDay(WrongDays(r), today)), r == range ? Ids{1} : Ids{});
}

// The rate is the share of right answers in percent. Each range includes its lower bound and stops
// short of the next one, except the last, which includes 100.
void TestSelection::correctRate_data()
{
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("range"); // -1: no range
    QTest::newRow("0: always wrong") << 2 << 0 << 0;
    // One right answer in 200 gives 0.5%, which is neither zero nor at least 1. The question falls
    // in the gap between the first two ranges and is selected by none.
    QTest::newRow("0.5: under 1") << 199 << 1 << -1;
    // 39 right out of 200 is 19.5%, still in the range that starts at 1. Rounding to a whole
    // percent would make it 20 and move it up one range.
    QTest::newRow("19.5") << 161 << 39 << 1;
    QTest::newRow("20 exactly") << 4 << 1 << 2;
    QTest::newRow("33.3") << 2 << 1 << 2;
    QTest::newRow("40 exactly") << 3 << 2 << 3;
    QTest::newRow("60 exactly") << 2 << 3 << 4;
    // 799 right out of 1000 is 79.9%, so it stays below 80 even though one decimal is all that
    // separates them.
    QTest::newRow("79.9") << 201 << 799 << 4;
    QTest::newRow("80 exactly") << 1 << 4 << 5;
    QTest::newRow("100: answered once, correctly") << 0 << 1 << 5;
    // With no answers there is no rate. The question must not pass for one that was answered
    // wrongly each time, which would put it under zero percent.
    QTest::newRow("never answered") << 0 << 0 << -1;
}

// Builds the rate from real answers through answerTimes, then tries all the ranges, so a boundary
// claimed by two ranges fails just as one claimed by none.
void TestSelection::correctRate()
{
    QFETCH(int, wrong);
    QFETCH(int, right);
    QFETCH(int, range);
    TempDb t;
    t.addQuestion(1);
    answerTimes(t, 1, wrong, right);
    for (int r = 0; r <= int(RateRange::From80To100); ++r)
        QCOMPARE(idsOf(t.db(), byCorrectRate(RateRange(r))), r == range ? Ids{1} : Ids{});
}

// Counts below eight match exactly, and the last choice takes in everything from eight up. So 7
// wrong answers belong to choice 7 alone, and 9 right ones to choice 8.
void TestSelection::answerCounts_data()
{
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("choices"); // "間違い3", "正解2", ... that select the question
    QTest::newRow("3 wrong, 2 right") << 3 << 2 << QStringList{"間違い3", "正解2"};
    QTest::newRow("7 wrong") << 7 << 0 << QStringList{"間違い7"};
    QTest::newRow("8 wrong: 8 or more") << 8 << 0 << QStringList{"間違い8"};
    QTest::newRow("9 right: 8 or more") << 0 << 9 << QStringList{"正解8"};
    QTest::newRow("never answered") << 0 << 0 << QStringList{};
}

void TestSelection::answerCounts()
{
    QFETCH(int, wrong);
    QFETCH(int, right);
    QFETCH(QStringList, choices);
    TempDb t;
    t.addQuestion(1);
    answerTimes(t, 1, wrong, right);
    QStringList selectedBy;
    // Tries all sixteen combinations and notes those that find the question, wrong before correct
    // and by rising count. `choices` has to be written in that same order.
    for (Counted counted : {Counted::Wrong, Counted::Correct})
        for (int times = 1; times <= kTimesOrMore; ++times)
            if (idsOf(t.db(), byAnswerCount(counted, times)) == Ids{1})
                selectedBy << (counted == Counted::Wrong ? QStringLiteral("間違い") : QStringLiteral("正解"))
                                  + QString::number(times);
    QCOMPARE(selectedBy, choices);
}

// The limit of 100 is far above the six questions, so a draw returns its whole pool, and sorting
// takes the random order out of the comparison.
void TestSelection::drawPools()
{
    TempDb t;
    for (int id = 1; id <= 6; ++id)
        t.addQuestion(id);
    // Question 2 tells the wrong-at-least-once pool from the wrong-last-time filter: its last
    // answer is right, but the earlier wrong one keeps it in the pool.
    t.answer(1, 1, kToday);                 // wrong
    t.answer(2, 1, kToday.addDays(-3));     // wrong once, right ever since
    t.answer(2, 0, kToday);
    t.answer(3, 0, kToday);                 // only right
    // 4, 5, 6 never answered
    QCOMPARE(sorted(idsOf(t.db(), randomDraw(DrawPool::All, 100))), (Ids{1, 2, 3, 4, 5, 6}));
    QCOMPARE(sorted(idsOf(t.db(), randomDraw(DrawPool::WrongAtLeastOnce, 100))), (Ids{1, 2}));
    QCOMPARE(sorted(idsOf(t.db(), randomDraw(DrawPool::Unanswered, 100))), (Ids{4, 5, 6}));
    // Never-answered questions are not under any rate or count either.
    for (int r = 0; r <= int(RateRange::From80To100); ++r)
        for (int id : idsOf(t.db(), byCorrectRate(RateRange(r))))
            QVERIFY(id <= 3);
    // Both counts are tried for all the times. Questions 4 to 6 have none of either, and a missing
    // count must not be taken for a match.
    for (int times = 1; times <= kTimesOrMore; ++times)
        for (int id : idsOf(t.db(), byAnswerCount(Counted::Correct, times)) + idsOf(t.db(), byAnswerCount(Counted::Wrong, times)))
            QVERIFY(id <= 3);
}

// A draw asked for more questions than exist gives each one once, in random order, without
// repeating any to fill up the number.
void TestSelection::drawOfMoreThanThePoolShufflesTheWholePool()
{
    TempDb t;
    Ids all;
    t.db().transaction([&] {
        for (int id = 1; id <= 30; ++id) {
            t.addQuestion(id);
            all << id;
        }
    });
    const Ids first = idsOf(t.db(), randomDraw(DrawPool::All, 100));
    const Ids second = idsOf(t.db(), randomDraw(DrawPool::All, 100));
    QCOMPARE(sorted(first), all);
    QCOMPARE(sorted(second), all);
    QVERIFY(first != second); // two orders of 30 agree with a chance of 1 in 30!
    // With a limit below the pool size the draw is cut to exactly 25. The set drops duplicates, so
    // its size is still 25 only if no question was drawn twice.
    const Ids part = idsOf(t.db(), randomDraw(DrawPool::All, 25));
    QCOMPARE(part.size(), 25);
    QCOMPARE(QSet<int>(part.begin(), part.end()).size(), 25);
}

// Checks a freshly opened menu on an empty bank: captions, first choices, lists, panel places and
// focus order. Captions are compared character by character, including the leading blanks that
// line up the numbers.
void TestSelection::panelsAsTheLearnerSeesThem()
{
    TempDb t;
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    QWidget *menu = window.page<MenuPage>();

    // Five panels share these four captions in this order. Other tests rely on the positions, for
    // example index 3 for all questions.
    const QStringList modes{"未解答の問題", "間違えている問題※", "チェックした問題", "全ての問題"};
    for (const char *name : {"rgpAll", "rgpExamCate", "rgpCategory", "rgpExam", "rgpQuestChar"})
        QCOMPARE(itemsOf(group(menu, name)), modes);
    QCOMPARE(itemsOf(group(menu, "rgpMistake")),
             (QStringList{"  0日前（今日）", "  1日前（昨日）", "  2日前（おととい）", "  7日前～3日前",
                          "14日前～8日前", "15日以上前"}));
    QCOMPARE(itemsOf(group(menu, "rgpCRate")),
             (QStringList{"   0%", "   1%～19%", " 20%～39%", " 40%～59%", " 60%～79%", " 80%～100%"}));
    QCOMPARE(itemsOf(group(menu, "rgpAllM1")), (QStringList{"全て", "間違い1回以上", "未解答"}));
    QCOMPARE(itemsOf(group(menu, "rgpRand")), (QStringList{"25問", "50問", "75問", "100問"}));
    QCOMPARE(itemsOf(group(menu, "rgpCorM")), (QStringList{"間違い", "正解"}));
    QCOMPARE(itemsOf(group(menu, "rgpCount")),
             (QStringList{"1回", "2回", "3回", "4回", "5回", "6回", "7回", "8回以上"}));
    // Every group starts on its first item; its items lie side by side within the part of the group that
    // its panel shows.
    for (auto *g : menu->findChildren<QGroupBox *>()) {
        const auto items = g->findChildren<QRadioButton *>();
        QVERIFY2(items.value(0)->isChecked(), qPrintable(g->objectName()));
        // Brings the panel's rectangle into the group's own coordinates and keeps the overlap.
        // With a group 90 high placed at y 20 in a panel 100 high, the panel spans -20 to 79 seen
        // from the group, so items must lie within 0 to 79.
        const QRect shown = g->rect().intersected(g->parentWidget()->rect().translated(-g->pos()));
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY2(shown.contains(items[i]->geometry()), qPrintable(items[i]->objectName()));
            QVERIFY2(items[i]->sizeHint().width() <= items[i]->width(), qPrintable(items[i]->text()));
            // Measures the ink of the caption, not the font's line height, so an item lower than a
            // full line passes as long as no stroke is cut off.
            QVERIFY2(items[i]->fontMetrics().tightBoundingRect(items[i]->text()).height() <= items[i]->height(),
                     qPrintable(items[i]->text()));
            // Compares each pair once. An overlap would let one radio button take clicks meant for
            // its neighbour.
            for (int j = i + 1; j < items.size(); ++j)
                QVERIFY2(!items[i]->geometry().intersects(items[j]->geometry()), qPrintable(items[j]->objectName()));
        }
    }

    // The exam list holds the bank's exams (examListHoldsTheBanksExams): none in an empty bank.
    const QList<QPair<const char *, int>> lists{{"cbxExamSelect2", 0}, {"cbxCategorySelect2", 23}, {"cbxCategorySelect", 9}};
    // No list may start with a choice made for the learner. The empty current text is what later
    // lets a panel answer that nothing has been chosen.
    for (const auto &[name, count] : lists) {
        auto *list = menu->findChild<QComboBox *>(QString::fromLatin1(name));
        QCOMPARE(list->count(), count);
        QVERIFY(!list->isEditable());
        QCOMPARE(list->currentText(), QString());
    }
    auto *middle = menu->findChild<QComboBox *>(QStringLiteral("cbxCategorySelect2"));
    QCOMPARE(middle->itemText(1), QStringLiteral("アルゴリズムとプログラミング"));
    QCOMPARE(middle->itemText(22), QStringLiteral("法務"));
    // As many visible rows as entries: the open list shows all the categories without scrolling.
    QCOMPARE(middle->maxVisibleItems(), 23);
    auto *large = menu->findChild<QComboBox *>(QStringLiteral("cbxCategorySelect"));
    QCOMPARE(large->itemText(8), QStringLiteral("企業と法務"));
    QCOMPARE(large->maxVisibleItems(), 9);

    const QList<QPair<const char *, QRect>> panels{
        {"Panel2", {0, 37, 618, 100}},   {"Panel5", {0, 137, 618, 100}},  {"Panel4", {0, 237, 618, 100}},
        {"Panel3", {0, 337, 618, 100}},  {"Panel6", {0, 437, 618, 100}},  {"Panel12", {0, 537, 618, 80}},
        {"Panel9", {1, 619, 617, 82}},   {"Panel10", {0, 702, 618, 85}},  {"Panel11", {0, 788, 618, 99}}};
    // Places in the form: the scrolled content begins below the page's 36-pixel header strip.
    QWidget *content = menu->findChild<QWidget *>(QStringLiteral("TabSheet1Content"));
    QVERIFY(content);
    for (const auto &[name, rect] : panels) {
        auto *panel = menu->findChild<QWidget *>(QString::fromLatin1(name));
        QCOMPARE(QRect(panel->mapTo(content, QPoint(0, 0)) + QPoint(0, 36), panel->size()), rect);
    }
    // Keyboard focus runs down the panels: each list or edit, then its panel's button.
    QStringList focusOrder;
    const QStringList stops{"cbxCategorySelect", "cbxCategorySelect2", "cbxExamSelect2", "edtQuestChar",
                            "Button8", "Button6", "Button10", "Button9", "Button19", "Button32",
                            "Button7", "Button18", "Button28"};
    // The focus chain is a ring that also passes widgets not of interest here. The walk starts at
    // Button8 and notes each stop when first met; the cap of 200 steps ends it if a stop is
    // missing, and the comparison then fails.
    QWidget *w = menu->findChild<QWidget *>(QStringLiteral("Button8"));
    for (int i = 0; i < 200 && focusOrder.size() < stops.size(); ++i, w = w->nextInFocusChain())
        if (stops.contains(w->objectName()) && !focusOrder.contains(w->objectName()))
            focusOrder << w->objectName();
    QCOMPARE(focusOrder, (QStringList{"Button8", "cbxCategorySelect", "Button6", "cbxCategorySelect2", "Button10",
                                      "cbxExamSelect2", "Button9", "edtQuestChar", "Button19", "Button32",
                                      "Button7", "Button18", "Button28"}));
    QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("Label6"))->text(), QStringLiteral("※最後の解答で間違えている問題"));
    QCOMPARE(log.texts, QStringList());
}

void TestSelection::emptyChoiceChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("exam") << "Button9" << "試験が選択されていません";
    QTest::newRow("middle category") << "Button10" << "中分類が選択されていません";
    QTest::newRow("large category") << "Button6" << "大分類が選択されていません";
    QTest::newRow("search text") << "Button19" << "検索する文字列が入力されていません";
}

// An incomplete choice must end before the current set is touched. The test makes a set first,
// then presses a panel whose list or edit is still empty, and checks that one message appears and
// all else stays.
void TestSelection::emptyChoiceChangesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    TempDb t;
    filterBank(t);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    press(&window, "Button8"); // unanswered: 3 questions
    QCOMPARE(edtRC(&window), QStringLiteral("3"));
    // Kept to show that the old statement itself is still in place, which the ids alone would not
    // prove: another statement could find the same questions.
    const Statement before = window.session().qryQuestSelect().statement();
    // Created after the first selection, so it counts only what the incomplete one emits.
    QSignalSpy applied(window.page<MenuPage>()->selectionPanels(), &SelectionPanels::selectionApplied);

    press(&window, button.toLatin1().constData());
    QCOMPARE(log.texts, QStringList{message});
    QCOMPARE(log.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QCOMPARE(applied.count(), 0);
    QCOMPARE(window.session().qryQuestSelect().statement(), before);
    QCOMPARE(idsOf(window.session().qryQuestSelect()), (Ids{6, 8, 4}));
    QCOMPARE(edtRC(&window), QStringLiteral("3"));
}

// The menu's exam list shows the exams the bank holds, past papers newest first and the learner's own
// after them, each with its questions in use.
void TestSelection::examListHoldsTheBanksExams()
{
    TempDb t;
    filterBank(t);
    t.addQuestion(9, QStringLiteral("自作問題"), 1, 14);
    t.addQuestion(10, QStringLiteral("2024年プロマネ1"), 1, 14);
    t.addQuestion(11, QStringLiteral("2024年プロマネ1"), 2, 14);
    // Takes question 11 out of use. Its exam is then labelled with 1 question although the bank
    // holds two, so the count covers the questions in use.
    t.db().exec(Statement(QStringLiteral("INSERT INTO %1 (ID) VALUES (11)").arg(schema::kUnusedTable)));
    Session s(t, tokyo(2024, 5, 1));
    auto *exams = s.window->findChild<QComboBox *>(QStringLiteral("cbxExamSelect2"));
    QStringList labels;
    for (int i = 0; i < exams->count(); ++i)
        labels << exams->itemText(i);
    QCOMPARE(labels, (QStringList{"2024年プロマネ1（1問）", "2023年プロマネ2（1問）", "2023年プロマネ1（2問）",
                                  "2022年プロマネ2（1問）", "2010年プロマネ1（1問）", "2008年プロマネ（3問）",
                                  "自作問題（1問）"}));
    // The list has entries but none is chosen, so pressing the exam panel's button at once leads
    // to the message about a missing choice.
    QCOMPARE(exams->currentIndex(), -1);
}

// Follows one selection all the way: from the panel to the session's set, to the texts on the
// menu, and on to the study page, which then moves through the set. It is then repeated to show
// that the set restarts.
void TestSelection::examPanelSelectsItsExamById()
{
    TempDb t;
    filterBank(t);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    QSignalSpy applied(window.page<MenuPage>()->selectionPanels(), &SelectionPanels::selectionApplied);
    auto *exams = window.findChild<QComboBox *>(QStringLiteral("cbxExamSelect2"));
    // The entry is found by its data, which is the bare exam name. The visible text also has the
    // number of questions after it, so a search for the name as text would not match.
    exams->setCurrentIndex(exams->findData(QStringLiteral("2008年プロマネ")));
    choose(&window, "rgpExam", 3);

    QVERIFY(text(&window, "lblSetWhat").endsWith(QStringLiteral("：全ての問題"))); // after a start
    press(&window, "Button9");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), (Ids{3, 4, 7}));
    QCOMPARE(edtRC(&window), QStringLiteral("3"));
    // The menu says what the set is.
    QCOMPARE(text(&window, "lblSetWhat"), QStringLiteral("選択中の問題（3問）：試験から問題選択：2008年プロマネ・全ての問題"));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(window.PageControl1()->currentIndex(), 1); // the study page opens on the first question
    QCOMPARE(textOf(&window, "edtSall"), QStringLiteral("3"));
    QCOMPARE(textOf(&window, "edtSnow"), QStringLiteral("1"));
    QCOMPARE(textOf(&window, "dbeID"), QStringLiteral("3"));

    // The study page steps through the new set.
    window.PageControl1()->setCurrentIndex(1);
    // Moves off the first question, so that the second selection has something to reset. Without
    // this step the checks below would pass even if the position were left alone.
    press(&window, "Button5"); // 最後の問題
    QCOMPARE(textOf(&window, "dbeID"), QStringLiteral("7"));
    QCOMPARE(textOf(&window, "edtSnow"), QStringLiteral("3"));
    window.PageControl1()->setCurrentIndex(0);

    // Again after stepping on: the same set, back on its first question, and the panel keeps its choices.
    press(&window, "Button9");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), (Ids{3, 4, 7}));
    // The dataset counts its position from 0, whereas the edit on the study page counts from 1.
    // Both values stand for the first question.
    QCOMPARE(window.session().qryQuestSelect().position(), 0);
    QCOMPARE(textOf(&window, "edtSnow"), QStringLiteral("1"));
    QCOMPARE(textOf(&window, "dbeID"), QStringLiteral("3"));
    QCOMPARE(applied.count(), 2);
    QCOMPARE(exams->currentData().toString(), QStringLiteral("2008年プロマネ"));
    QCOMPARE(log.texts, QStringList());
}

// A complete choice that finds nothing is handled like a missing one as far as the set is
// concerned: the learner is told, and the previous set stays usable.
void TestSelection::choiceMatchingNothingKeepsTheSet()
{
    TempDb t;
    filterBank(t);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    press(&window, "Button8");
    // The first selection has opened the study page. Going back to the menu here gives the check
    // on the page index at the end its meaning.
    window.PageControl1()->setCurrentIndex(0);
    const Ids before = idsOf(window.session().qryQuestSelect());
    QSignalSpy applied(window.page<MenuPage>()->selectionPanels(), &SelectionPanels::selectionApplied);
    auto *categories = window.findChild<QComboBox *>(QStringLiteral("cbxCategorySelect"));
    // The bank has questions in middle categories 9, 10, 11, 14 and 15 only, and none of these
    // belongs to this large category.
    categories->setCurrentIndex(categories->findText(QStringLiteral("企業と法務")));
    press(&window, "Button6");
    // Said so, and the set the learner had stays, on the menu.
    QCOMPARE(log.texts, QStringList{QStringLiteral("条件に合う問題はありません。選択していた問題はそのままです。")});
    QCOMPARE(idsOf(window.session().qryQuestSelect()), before);
    QCOMPARE(edtRC(&window), QString::number(before.size()));
    QCOMPARE(textOf(&window, "edtSall"), QString::number(before.size()));
    QCOMPARE(applied.count(), 0);
    QCOMPARE(window.PageControl1()->currentIndex(), 0);
}

// The learner who wants to stay on the menu after 選択実行 turns it off in one place, kept in the file.
void TestSelection::selectionCanLeaveTheMenuInFront()
{
    TempDb t;
    filterBank(t);
    {
        // The inner block closes the first window before the second opens on the same database.
        // The setting can then reach the second one only by having been stored.
        Session s(t, tokyo(2024, 5, 1));
        auto *open = s.window->findChild<QCheckBox *>(QStringLiteral("chkOpenStudy"));
        QVERIFY(open->isChecked());
        open->click();
        QVERIFY(!s.window->session().opensStudyAfterSelection());
    }
    Session s(t, tokyo(2024, 5, 1));
    QVERIFY(!s.window->findChild<QCheckBox *>(QStringLiteral("chkOpenStudy"))->isChecked());
    // The selection still takes effect, as the count of 3 shows. Only the change to the study page
    // is left out.
    press(s.window.get(), "Button8");
    QCOMPARE(edtRC(s.window.get()), QStringLiteral("3"));
    QCOMPARE(s.window->PageControl1()->currentIndex(), 0);
    QCOMPARE(s.log.texts, QStringList());
}

// Drives the search text through the edit and the button, where it could be trimmed or mangled
// before it reaches the statement. A quote must not break the SQL, and the blanks must not count
// as an empty edit.
void TestSelection::searchPanelTakesQuotesAndBlanks()
{
    TempDb t;
    filterBank(t);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    auto *text = window.findChild<QLineEdit *>(QStringLiteral("edtQuestChar"));
    choose(&window, "rgpQuestChar", 3);
    text->setText(QStringLiteral("It's"));
    press(&window, "Button19");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{2});
    // Question 4 is the only one with two blanks in a row. The empty message log at the end
    // confirms that the panel accepted them as a search text.
    text->setText(QStringLiteral("  "));
    press(&window, "Button19");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{4});
    QCOMPARE(edtRC(&window), QStringLiteral("1"));
    QCOMPARE(log.texts, QStringList());
}

// The window is given a time at which two calendars disagree: 00:30 in Japan is 15:30 UTC on the
// day before. Reading the day in UTC would make question 2 the one answered today.
void TestSelection::todayComesFromTheClock()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    t.answer(1, 1, QDate(2024, 5, 1));
    t.answer(2, 1, QDate(2024, 4, 30));
    // Half past midnight in Japan: the learner's day is already 1 May while UTC still says 30 April.
    Session s(t, tokyo(2024, 5, 1, 0, 30));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    // Pressed without a choice before it, since the group starts on its first item, zero days ago.
    press(&window, "Button7"); // "  0日前（今日）"
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{1});
    choose(&window, "rgpMistake", 1);
    press(&window, "Button7");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{2});
    QCOMPARE(edtRC(&window), QStringLiteral("1"));
    QCOMPARE(log.texts, QStringList());
}

// Checks that each panel passes the positions of its own groups on to the right statement. The
// bank is made so that each choice has one predictable answer.
void TestSelection::historyPanelsReadTheirGroups()
{
    TempDb t;
    t.db().transaction([&] {
        for (int id = 1; id <= 30; ++id)
            t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    });
    // Question 1 stands at 2 right out of 5, a rate of 40%, and question 2 at 1 out of 1, a rate
    // of 100%. The other 28 questions have no answers.
    answerTimes(t, 1, 3, 2);
    answerTimes(t, 2, 0, 1);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;

    // Index 5 is the last range, 80% to 100%. Question 1 with its 40% stays out.
    choose(&window, "rgpCRate", 5);
    press(&window, "Button18");
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{2});

    // Two groups act together here. Index 1 means correct in the first and two times in the
    // second, as the counts start at one: question 1 has two right answers, question 2 just one.
    choose(&window, "rgpCorM", 1);
    choose(&window, "rgpCount", 1);
    press(&window, "Button28"); // 正解, 2回
    QCOMPARE(idsOf(window.session().qryQuestSelect()), Ids{1});

    choose(&window, "rgpAllM1", 2);
    choose(&window, "rgpRand", 3);
    press(&window, "Button32"); // 100 of the 28 never answered
    QCOMPARE(window.session().qryQuestSelect().recordCount(), 28);
    QCOMPARE(edtRC(&window), QStringLiteral("28"));
    // The pool stays as chosen above and only the size changes to 25, so the same 28 questions now
    // give a cut draw.
    choose(&window, "rgpRand", 0);
    press(&window, "Button32");
    QCOMPARE(edtRC(&window), QStringLiteral("25"));
    QCOMPARE(log.texts, QStringList());
}

void TestSelection::historySelectionsMatchTheWholeHistory_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each run repeatable, and the seed is the row's name, so a failing history
    // can be built again. The last one is the largest value a quint32 can hold.
    for (quint32 seed : {1u, 2u, 3u, 20240501u, 4294967295u})
        QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

// The history selections read counts kept up to date by each answer; the reference statements group the
// whole history. On a random history with every kind of group (a question whose exam or keyword changed
// between answers has two groups; rows whose MIS is null, as in a file made by other means; more than
// 100 answers to one question), both give the same rows in the same order for every choice.
void TestSelection::historySelectionsMatchTheWholeHistory()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    TempDb t;
    const int questions = 40;
    const QStringList exams{QStringLiteral("2023年プロマネ1"), QStringLiteral("2023年プロマネ2"),
                            QStringLiteral("2010年プロマネ1"), QStringLiteral("2008年プロマネ")};
    // The upper bound of random.bounded is excluded: numbers run from 1 to 25, and categories from
    // 1 to 23, the number of middle categories in the menu.
    for (int id = 1; id <= questions; ++id)
        t.addQuestion(id, exams[random.bounded(int(exams.size()))], random.bounded(1, 26), random.bounded(1, 24));
    // Adds a history row with MIS null by copying the question's present fields in SQL. It shares
    // its group fields with the other answers to that question, so it lands in the same group.
    const auto answerWithoutMis = [&](int id) {
        t.db().exec(Statement("INSERT INTO \"qbpm:qbrecord\" (EXAM_NAME,NUMBER,CATEGORY,category_number,"
                              "CATEGORY_main,KEYWORD,ID,MIS,study_date) SELECT EXAM_NAME,NUMBER,CATEGORY,"
                              "category_number,category_main,KEYWORD,ID,NULL,:day FROM qbpm WHERE ID=:id")
                        .bind(":day", timetext::storeDate(kToday))
                        .bind(":id", id));
    };
    t.db().transaction([&] {
        // The product of two random numbers from 0 to 34, divided by 35, favours small values: 10
        // and 7 give 70 / 35 = 2, so id 3. The largest is 34 * 34 / 35 = 33, so this loop never
        // goes beyond id 34.
        for (int i = 0; i < 600; ++i) {
            // Low ids often, high ids rarely, the last few never.
            const int id = 1 + random.bounded(questions - 5) * random.bounded(questions - 5) / (questions - 5);
            // The share of wrong answers grows with the id, from 12% for id 1 to 78% for id 34, so
            // the questions spread over many rate ranges instead of crowding around one.
            const int wrongPercent = 10 + id * 2;
            t.answer(id, random.bounded(100) < wrongPercent ? 1 : 0, kToday.addDays(-random.bounded(30)));
            // Happens about six times in 600 answers. The exam drawn may be the one the question
            // already has; the character added to the keyword makes the group new even then.
            if (random.bounded(100) == 0) // the bank changed this question: its later answers form a new group
                t.db().exec(Statement("UPDATE qbpm SET KEYWORD=KEYWORD||'改', EXAM_NAME=:exam WHERE ID=:id")
                                .bind(":exam", exams[random.bounded(int(exams.size()))])
                                .bind(":id", id));
        }
        // Question 36 is out of the random loop's reach, so its history is exactly these 149 wrong
        // answers and the right one after them, 1 in 150.
        for (int i = 0; i < 149; ++i)
            t.answer(questions - 4, 1, kToday);
        t.answer(questions - 4, 0, kToday); // rate 0.67%: under no range
        // Rows without MIS are stored as such (the counts move when a row is added, not when it is
        // edited later): one beside a wrong answer, and one alone, whose group has no wrong count at all.
        t.addAnswer(questions - 3, 1, kToday);
        // Question 37 now has one wrong answer and one without MIS. Question 38 gets nothing but a
        // row without MIS.
        answerWithoutMis(questions - 3);
        answerWithoutMis(questions - 2);
    });

    // Turns each result row into one string of its fields, so two results can be compared as lists
    // and a mismatch shows the row itself.
    auto rowsOf = [&](const Statement &statement) {
        QSqlQuery q = t.db().exec(statement);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            // The list of columns is separated by commas, so three commas mean four fields. A
            // draw's extra key comes after them and is left out; it is random and would make equal
            // rows differ.
            for (int i = 0; i < schema::listColumns().count(u',') + 1; ++i)
                cells << q.value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    };
    // Adds up the rows found over all the choices. Two empty results are equal as well, so without
    // this total the comparisons could pass on a history that matches nothing.
    int selected = 0;
    for (int r = 0; r <= int(RateRange::From80To100); ++r) {
        const QStringList kept = rowsOf(byCorrectRate(RateRange(r)));
        QCOMPARE(kept, rowsOf(reference::byCorrectRate(RateRange(r))));
        selected += kept.size();
    }
    for (Counted counted : {Counted::Wrong, Counted::Correct})
        for (int times = 1; times <= kTimesOrMore; ++times) {
            const QStringList kept = rowsOf(byAnswerCount(counted, times));
            QCOMPARE(kept, rowsOf(reference::byAnswerCount(counted, times)));
            selected += kept.size();
        }
    // A draw's order is random each time: the pool itself must be the same.
    QStringList pool = rowsOf(randomDraw(DrawPool::WrongAtLeastOnce, 100));
    QStringList referencePool = rowsOf(reference::randomDraw(DrawPool::WrongAtLeastOnce, 100));
    pool.sort();
    referencePool.sort();
    QCOMPARE(pool, referencePool);
    // The same guard for the pool: it has to hold enough questions for the comparison to mean
    // something.
    QVERIFY(pool.size() > 10);
    QVERIFY(selected > questions); // the choices found something to compare
}

// A failure in the database has to show as one error message and stop the selection there, leaving
// the count on the menu as it was.
void TestSelection::databaseErrorEndsTheSelection()
{
    TempDb t;
    filterBank(t);
    Session s(t, tokyo(2024, 5, 1));
    TForm1 &window = *s.window;
    MessageLog &log = s.log;
    press(&window, "Button8");
    QCOMPARE(edtRC(&window), QStringLiteral("3"));
    QSignalSpy applied(window.page<MenuPage>()->selectionPanels(), &SelectionPanels::selectionApplied);
    // Renaming the table through the window's own connection makes the next selection fail inside
    // the database, while the window and its present set are left alone.
    window.session().database()->exec(Statement("ALTER TABLE qbpm RENAME TO qbpm_gone"));

    press(&window, "Button8");
    QCOMPARE(log.criticals().size(), 1);
    // The message has to carry the name of the table, so that it tells what went wrong. The size
    // check before it returns on failure, so first() is not called on an empty list.
    QVERIFY2(log.criticals().first().contains(QStringLiteral("qbpm")), qPrintable(log.criticals().first()));
    QCOMPARE(applied.count(), 0); // no reset after the failing step
    QCOMPARE(edtRC(&window), QStringLiteral("3"));
}

// Supplies main with an application object, which the widgets need. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSelection)
#include "test_selection.moc"
