// Study screen: answering and judging, the answer history row, check marks, navigation through the set,
// the answer stopwatch and the selected question list, driven through the real window on a fixed clock.
#include "fixtures.h"

#include "core/session/studysession.h"
#include "ui/app/tform1.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/study/answering.h"
#include "core/study/setanswers.h"
#include "ui/study/studypage.h"
#include "ui/widgets/figureview.h"
#include "ui/widgets/colours.h"

#include <QBuffer>
#include <QFile>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Indexes of pages in PageControl1, counted from 0. They follow the order of the tabs, so a page
// inserted before them shifts both; index 0 stands for a page other than these two wherever a test
// leaves the study page.
constexpr int kStudyTab = 1;
constexpr int kListTab = 2;

// QWidget::palette() resolves to the colour group for the control's present state, so a disabled
// control reports its disabled text colour here.
QColor textColour(QWidget *root, const char *name)
{
    return control(root, name)->palette().color(QPalette::Text);
}

// Drawn in its own background colour, and in the selection's colour when selected: not readable.
bool unreadable(QWidget *root, const char *name)
{
    // Both pairs must match. Text equal to Base hides the text at rest, but selecting it would
    // still show it if HighlightedText differed from Highlight.
    const QPalette p = control(root, name)->palette();
    return p.color(QPalette::Text) == p.color(QPalette::Base)
        && p.color(QPalette::HighlightedText) == p.color(QPalette::Highlight);
}

void choose(QWidget *root, const QString &letter)
{
    // The box lists its entries in the order of kLetters, so the letter's index is also the row. A
    // text that is not in kLetters gives -1, which leaves the box with nothing chosen. No key or
    // mouse event is involved, so the focus stays where it was.
    control<QComboBox>(root, "cbxAns")->setCurrentIndex(kLetters.indexOf(letter));
}

QString orNull(const QVariant &v)
{
    // Keeps a database null apart from an empty or blank text. A question never checked reads
    // "null", while one whose check was taken off reads as a single space.
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// The answer history, every field in the table's order, one "a|b|..." text per row.
QStringList answerRows(Database &db)
{
    // The colon in the table name makes the quotes necessary. Sorting by rowid lists the rows in
    // the order they were appended, which lets tests speak of rows[0] and rows[1] as first and
    // second answer.
    QSqlQuery q = db.exec(Statement("SELECT * FROM \"qbpm:qbrecord\" ORDER BY rowid"));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        // The 13 fields are the ones spelled out in full in answerIsJudgedShownAndStored, from the
        // exam's name to the time taken. A column added in front of or between them shifts every
        // expected row text in these tests.
        for (int i = 0; i < 13; ++i)
            cells << orNull(q.value(i));
        out << cells.join(u'|');
    }
    return out;
}

// The learner's fields of a question: "hantei|ckmark|study_date".
QString learnerFields(Database &db, int id)
{
    QSqlQuery q = db.exec(Statement("SELECT HANTEI,CKMARK,study_date FROM qbpm WHERE ID=:id").bind(":id", id));
    q.next();
    return QStringList{orNull(q.value(0)), orNull(q.value(1)), orNull(q.value(2))}.join(u'|');
}

// The window in front, so that the keyboard reaches its focused control.
void activate(QWidget *window)
{
    window->activateWindow();
    // A failing QVERIFY leaves only this helper. The test is then marked as failed, but the
    // calling function runs on.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A key as the learner types it: to whatever control has the focus.
void type(QWidget *window, Qt::Key key, const QString &text = {}, bool repeat = false)
{
    // The focus is asked of the window, so the caller decides nothing about the target: a key
    // lands where earlier steps left the focus. The check below returns before a null pointer
    // could be used.
    QWidget *focus = window->focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, repeat);
    // The focus is read again because the press may have moved it. When Enter answers a question,
    // the focus goes from the answer list to "次問題", and the release then arrives at that button,
    // as it would from a real keyboard.
    QApplication::sendEvent(window->focusWidget(), &release);
}

// A study key by name: "Enter", "Right", "Left", "held Enter" (a repeat of a held key), or a typed text.
void typeNamed(QWidget *window, const QString &name)
{
    // Enter carries the text "\r", and the held form differs only in its auto-repeat flag. Any
    // other name is sent as text with Qt::Key_unknown, so "3" or "ｲ" can be recognised only by the
    // text and not by a key code.
    if (name == QLatin1String("Enter"))
        type(window, Qt::Key_Return, QStringLiteral("\r"));
    else if (name == QLatin1String("held Enter"))
        type(window, Qt::Key_Return, QStringLiteral("\r"), true);
    else if (name == QLatin1String("Right"))
        type(window, Qt::Key_Right);
    else if (name == QLatin1String("Left"))
        type(window, Qt::Key_Left);
    else
        type(window, Qt::Key_unknown, name);
}

// WCAG contrast of two colours: 1 (same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    // Each channel, from 0 to 1, is made linear before it is weighted. The weights add up to 1, so
    // white gives 1 and black 0. A grey of 0.5 per channel gives about 0.214, and against white a
    // contrast of 1.05 / 0.264, about 3.98.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance for the numerator makes the order of the arguments irrelevant.
    // The 0.05 keeps the divisor above zero when the darker colour is black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The window on a database, shown offscreen, with the learner arriving on the study page (which starts
// the stopwatch).
struct Session : WindowSession
{
    Session(TempDb &db, const QDateTime &now) : WindowSession(db, now)
    {
        // The window opens on another page or may do so, and the change to this tab counts as the
        // learner's arrival. From here on the tests expect the stopwatch to run.
        window->PageControl1()->setCurrentIndex(kStudyTab);
    }
    StudyPage *page() const { return window->page<StudyPage>(); }
    void tick(int seconds)
    {
        // The fixed clock counts in milliseconds. The timer's handler is called directly, whether
        // or not Timer1 is active, so a test can also check that a stopped stopwatch ignores it.
        // tick(0) refreshes the display without any time passing.
        clock.advance(seconds * 1000);
        page()->Timer1Timer();
    }
    // Tells whether the stopwatch is going by the timer itself and not by the display, which looks
    // the same when stopped.
    bool running() const { return control<QTimer>(page(), "Timer1")->isActive(); }
    Database &db()
    {
        // The file is opened again before the checks, so they look at what was stored and not at
        // what the window displays. A test that has altered the table's columns must read through
        // t.db() instead.
        t.reopen();
        return t.db();
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. The class has no fields, and the tests build their
// own database and session, so no test depends on another having run before it.
class TestStudy : public QObject
{
    Q_OBJECT

private slots:
    void setAnswersSumUpTheSet_data();
    void setAnswersSumUpTheSet();
    void pageStartsUnanswered();
    void answerIsJudgedShownAndStored_data();
    void answerIsJudgedShownAndStored();
    void noLetterChosenStoresNothing();
    void answeringTwiceAppendsTwoRows();
    void answerBeforeTheFirstTickStoresItsOwnTime();
    void failedHistoryAppendLeavesNoMark();
    void answerUnderAnotherProgramsLockIsNotShownAsSaved();
    void checkMarkUnderAnotherProgramsLockIsNotShown_data();
    void checkMarkUnderAnotherProgramsLockIsNotShown();
    void readOnlyDatabaseSaysPlainlyNothingIsSaved();
    void checkMarkOnAndOff();
    void emptySelectionIgnoresAnswerAndChecks();
    void navigation_data();
    void navigation();
    void endOfSetKeepsTheAnsweredQuestion();
    void stopwatchTurnsSlow_data();
    void stopwatchTurnsSlow();
    void leavingThePageRestartsAnUnansweredQuestion();
    void figuresFollowTheQuestion();
    void textsFollowTheQuestion();
    void unreadableTextsStoreNoAnswer();
    void studyPanelResetPreparesANewSet();
    void listPageSharesTheCurrentQuestion();
    void keyboardAloneAnswersThreeQuestions();
    void studyKeys_data();
    void studyKeys();
    void enterClicksTheFocusedButton();
    void positionBoxMovesAndNeverAnswers_data();
    void positionBoxMovesAndNeverAnswers();
    void nextQuestionButtonSkips();
    void returningShowsTheAnswerGiven();
    void arrowKeysInTheListShowNoAnswer();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
    void wheelChangesOnlyAFocusedList_data();
    void wheelChangesOnlyAFocusedList();
    void answeredChoiceStaysReadable();
};

// Checks the page before any action: the captions, the first question loaded, nothing chosen, and
// the answer side present but hidden.
void TestStudy::pageStartsUnanswered()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    // The questions have to be in the database before the session exists, since the window selects
    // its set while starting. The declaration order matters too: the session is destroyed before
    // the database it works on.
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // Only the first entry names std::pair. It fixes the element type as a pair of C strings, to
    // which the other braces convert.
    for (const auto &[name, caption] :
         {std::pair{"Label1", "ID"}, {"Label2", "試験"}, {"Label5", "分類"}, {"Button11", "チェックをつける"},
          {"Button12", "チェックをはずす"}, {"Label110", "／"}, {"Label3", "問題"}, {"Label4", "キーワード"},
          {"Label133", "タイマー"}, {"Button3", "前の問題"}, {"Button4", "最初の問題"}, {"Button5", "最後の問題"},
          {"Button1", "解答"}, {"Label7", "正解は"}, {"Button2", "次問題"}, {"edtTimer", "00:00:00"},
          {"edtSnow", "1"}, {"edtSall", "2"}, {"dbeID", "1"}, {"dbmQuest_state", "問1の問題文"}})
        QCOMPARE(text(w, name), QString::fromUtf8(caption));
    auto *letters = control<QComboBox>(w, "cbxAns");
    QCOMPARE(letters->count(), 4);
    QCOMPARE(QStringList({letters->itemText(0), letters->itemText(1), letters->itemText(2), letters->itemText(3)}),
             kLetters);
    // An empty current text means that no entry is chosen, although the list already holds its
    // four letters.
    QCOMPARE(letters->currentText(), QString());
    QVERIFY(letters->toolTip().startsWith(QStringLiteral("回答を選択してください。")));
    QVERIFY(letters->toolTip().contains(QStringLiteral("1～4"))); // and it names the keys
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "Button2")->isEnabled());
    QVERIFY(!control(w, "dbeHantei")->isVisible());
    QVERIFY(!control(w, "dbiExpain_fig")->isVisible());
    QCOMPARE(text(w, "dbeCorrect"), QStringLiteral("ア")); // loaded, but not readable
    // These fields are hidden by their colours alone, and their texts are already in place. A
    // check on the text would therefore pass even if the learner could read the answer.
    for (const char *hidden : {"dbeCorrect", "dbmExplain_state", "dbmPoint"})
        QVERIFY2(unreadable(w, hidden), hidden);
    // This green is the stopwatch's colour from a start until it turns slow.
    QCOMPARE(textColour(w, "edtTimer"), QColor(0, 128, 0));
    QVERIFY(s.running());
    QCOMPARE(s.log.texts, QStringList());
}

void TestStudy::answerIsJudgedShownAndStored_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QColor>("colour");
    // The miss count stored with the answer: 0 for a right answer and 1 for a wrong one.
    QTest::addColumn<int>("mis");
    QTest::newRow("right") << "ア" << "○" << QColor(Qt::blue) << 0;
    QTest::newRow("wrong") << "イ" << "×" << QColor(Qt::red) << 1;
}

// Follows one answer through everything it touches: the panel, the stopwatch, the session's change
// signal, the question's own fields and the history row.
void TestStudy::answerIsJudgedShownAndStored()
{
    QFETCH(QString, letter);
    QFETCH(QString, mark);
    QFETCH(QColor, colour);
    QFETCH(int, mis);
    TempDb t;
    // The question's number is 3 and its correct letter is the last argument, "ア". Both rows of
    // the table are judged against that letter.
    t.addQuestion(7, QStringLiteral("2023年プロマネ1"), 3, 14, QStringLiteral("WBS"), QStringLiteral("ア"));
    // Arrives 1:45 before an answer given just after midnight in Japan (still the day before in UTC).
    Session s(t, tokyo(2024, 5, 1, 23, 58, 35));
    QWidget *w = s.w();
    // The recorder has to exist before the click, because it can count only the changes announced
    // while it listens.
    SessionChanges changes(s.window->session());
    // 23:58:35 plus 105 seconds is 00:00:20 on 2 May in Japan, which is 15:00:20 on 1 May in UTC.
    // The expected date 2024-05-02 therefore holds only if the day is taken from Japanese time.
    s.tick(105);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:01:45"));
    choose(w, letter);
    click(w, "Button1");

    QCOMPARE(s.log.texts, QStringList());
    QCOMPARE(text(w, "edtHantei"), mark);
    QCOMPARE(textColour(w, "edtHantei"), colour);
    QCOMPARE(textColour(w, "dbeCorrect"), QColor(Qt::black));
    QCOMPARE(textColour(w, "dbmExplain_state"), QColor(Qt::black));
    QCOMPARE(textColour(w, "dbmPoint"), QColor(0, 0, 128));
    QVERIFY(control(w, "dbiExpain_fig")->isVisible());
    QVERIFY(!control(w, "Button1")->isEnabled());
    QVERIFY(!control(w, "cbxAns")->isEnabled());
    QVERIFY(!s.running());
    // The handler runs by hand 30 seconds later, and the display must still read 1:45: the time
    // belongs to the answer once it is given.
    s.tick(30);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:01:45"));
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("1"));
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 1);
    QCOMPARE(s.window->session().tblAnsRecord().position(), 0);
    // The selection is a snapshot: its mark is the one read when the set was selected.
    QCOMPARE(text(w, "dbeHantei"), QString());

    Database &db = s.db();
    // Answering writes the judgement and the date but leaves the check mark in the middle null.
    QCOMPARE(learnerFields(db, 7), QStringLiteral("%1|null|2024-05-02").arg(mark));
    // The first arg call fills %1 and %2 together, and the second fills the remaining %3 with the
    // miss count. The date and time of the answer, its date alone and the time taken are three
    // separate fields.
    QCOMPARE(answerRows(db),
             QStringList{QStringLiteral("2023年プロマネ1|3|プロジェクトマネジメント|14|プロジェクトマネジメント|WBS|"
                                        "%1|%2|2024-05-02 00:00:20|7|%3|2024-05-02|00:01:45")
                             .arg(letter, mark)
                             .arg(mis)});
}

void TestStudy::noLetterChosenStoresNothing()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    s.tick(20);
    click(w, "Button1");
    // Answering without a letter is met with a plain information message and not an error, and
    // nothing of the answer is revealed.
    QCOMPARE(s.log.texts, QStringList{QStringLiteral("解答が選択されていません")});
    QCOMPARE(s.log.icons.value(0), QMessageBox::Information);
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(unreadable(w, "dbeCorrect"));
    QVERIFY(s.running());
    // 20 seconds before the refused click and 5 after it make 25, so the refusal neither stops nor
    // restarts the stopwatch.
    s.tick(5);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:25"));
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("0"));
    Database &db = s.db();
    QCOMPARE(answerRows(db), QStringList());
    QCOMPARE(learnerFields(db, 1), QStringLiteral("null|null|null"));
}

// The history keeps both answers, while the question's own fields keep only the newest one.
void TestStudy::answeringTwiceAppendsTwoRows()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    s.tick(10);
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");

    // A mouse movement over the list makes the question answerable again.
    s.window->PageControl1()->setCurrentIndex(kListTab);
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    // The test screen is smaller than the window, and the answer brought "次問題" into view: back to the
    // top of the pages, where the list's first rows are.
    s.window->pageScroller()->verticalScrollBar()->setValue(0);
    // The event goes to the window's native handle and Qt finds the control under the pointer, so
    // the point has to be in window coordinates and the row must really be on screen. Column 1 of
    // row 0 is the question just answered, which is why the counter stays at 1.
    const QPoint over = grid->viewport()->mapTo(w, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::mouseMove(w->windowHandle(), over);
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "cbxAns")->isEnabled());
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentIndex(), -1);
    QCOMPARE(text(w, "edtHantei"), QString());
    // The list page is in front now, so isVisible() would be false whatever the state of the
    // figure. isVisibleTo() asks whether it would show if the study page did.
    QVERIFY(!control(w, "dbiExpain_fig")->isVisibleTo(s.page()));
    for (const char *hidden : {"dbeCorrect", "dbmExplain_state", "dbmPoint"})
        QVERIFY2(unreadable(w, hidden), hidden);
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("1"));

    s.window->PageControl1()->setCurrentIndex(kStudyTab);
    // Coming back to the study page starts the stopwatch anew. The first answer falls at 09:00:10
    // after 10 seconds, the second at 09:00:30 with 20 seconds of its own, not 30.
    s.tick(20);
    choose(w, QStringLiteral("エ"));
    click(w, "Button1");
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("2"));
    Database &db = s.db();
    const QStringList rows = answerRows(db);
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].contains(QStringLiteral("|ア|○|2024-05-01 09:00:10|1|0|2024-05-01|00:00:10")));
    QVERIFY(rows[1].contains(QStringLiteral("|エ|×|2024-05-01 09:00:30|1|1|2024-05-01|00:00:20")));
    // The second answer, "エ", was wrong, and its mark has replaced the "○" of the first.
    QCOMPARE(learnerFields(db, 1), QStringLiteral("×|null|2024-05-01"));
}

// The display is brought up to the moment of answering: an answer that beats the first tick of the next
// question must not store the previous question's time.
void TestStudy::answerBeforeTheFirstTickStoresItsOwnTime()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    s.tick(100);
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    click(w, "Button2");
    // The clock moves without a call to the timer's handler, so the answer below has to work out
    // its 3 seconds for itself. The 100 seconds of the first question, 00:01:40, must stay with
    // the first row.
    s.clock.advance(3000); // no tick in between
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:03"));
    const QStringList rows = answerRows(s.db());
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0].endsWith(QStringLiteral("|00:01:40")), qPrintable(rows[0]));
    QVERIFY2(rows[1].endsWith(QStringLiteral("|00:00:03")), qPrintable(rows[1]));
}

// An answer consists of a history row and the fields on the question. When the row cannot be
// appended, the fields must not be written either, or a question would carry a judgement that the
// history knows nothing of.
void TestStudy::failedHistoryAppendLeavesNoMark()
{
    TempDb t;
    t.addQuestion(1);
    // The trigger refuses inserts into the history alone. Updates of qbpm would still succeed, so
    // a mark written despite the failed append would show up in learnerFields below.
    t.db().exec(Statement("CREATE TRIGGER refuse BEFORE INSERT ON \"qbpm:qbrecord\" "
                          "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    SessionChanges changes(s.window->session());
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QCOMPARE(s.log.criticals().size(), 1);
    QVERIFY(s.log.criticals()[0].contains(QStringLiteral("disk is full")));
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 0);
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("0"));
    // The record set held in memory must stay empty as well as the table, since the count on the
    // page would otherwise include an answer that was never stored.
    QCOMPARE(s.window->session().tblAnsRecord().recordCount(), 0);
    Database &db = s.db();
    QCOMPARE(answerRows(db), QStringList());
    QCOMPARE(learnerFields(db, 1), QStringLiteral("null|null|null"));
}

// An answer must not look saved when the database is locked, and the learner must be able to
// repeat it without choosing or waiting again.
void TestStudy::answerUnderAnotherProgramsLockIsNotShownAsSaved()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    SessionChanges changes(s.window->session());
    s.tick(30);
    choose(w, QStringLiteral("ア"));
    {
        // The lock lasts until the end of this block, so it covers the click and nothing after it.
        // Reading the tables and the retry take place with the lock released.
        WriteLock other(t.path());
        click(w, "Button1");
    }
    QCOMPARE(s.log.criticals().size(), 1);
    const QString line = s.log.firstLines()[0];
    QVERIFY2(line.startsWith(QStringLiteral("解答は保存されていません。")) && line.contains(QStringLiteral("別のプログラムが使っています")),
             qPrintable(line));
    // Back to unanswered, the letter still chosen, the stopwatch going on: the learner can try again.
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 0);
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "cbxAns")->isEnabled());
    // The letter survives the failed attempt, which is why the retry further down can click the
    // button without choosing again.
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentText(), QStringLiteral("ア"));
    QVERIFY(unreadable(w, "dbeCorrect"));
    QVERIFY(unreadable(w, "dbmExplain_state"));
    QVERIFY(s.running());
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("0"));
    QCOMPARE(answerRows(s.db()), QStringList());
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("null|null|null"));

    // The lock is gone: the retry stores the answer once, with the whole time on the question.
    s.tick(10);
    // The 30 seconds before the failed attempt and the 10 after it give 00:00:40. A restart of the
    // stopwatch on failure would have left 00:00:10.
    click(w, "Button1");
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 1);
    QCOMPARE(text(w, "edtHantei"), kRight);
    QVERIFY(!control(w, "Button1")->isEnabled());
    const QStringList rows = answerRows(s.db());
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].endsWith(QStringLiteral("|00:00:40")), qPrintable(rows[0]));
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("○|null|2024-05-01"));
    // Still the one message from the locked attempt: the retry succeeded without showing anything.
    QCOMPARE(s.log.texts.size(), 1);
}

// Each row starts from the state its button would change: no mark for the button that sets it, a
// mark for the one that removes it. An unchanged field afterwards therefore means that the write
// was refused.
void TestStudy::checkMarkUnderAnotherProgramsLockIsNotShown_data()
{
    QTest::addColumn<QVariant>("stored");   // the check mark before
    QTest::addColumn<QString>("button");
    QTest::newRow("check on") << QVariant() << QStringLiteral("Button11");
    QTest::newRow("check off") << QVariant(kChecked) << QStringLiteral("Button12");
}

void TestStudy::checkMarkUnderAnotherProgramsLockIsNotShown()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, button);
    TempDb t;
    t.addQuestion(1);
    t.setCheck(1, stored);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // Taken before the click, because the page must afterwards show exactly this and not the mark
    // that was asked for.
    const QString shown = text(w, "dbeCheck");
    {
        WriteLock other(t.path());
        click(w, qPrintable(button));
    }
    QCOMPARE(s.log.criticals().size(), 1);
    QVERIFY2(s.log.firstLines()[0].startsWith(QStringLiteral("チェックは保存されていません。")),
             qPrintable(s.log.firstLines()[0]));
    QCOMPARE(text(w, "dbeCheck"), shown);
    // The stored value is compared as well as the display, with null written as "null" as
    // learnerFields does.
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("null|%1|null").arg(orNull(stored)));
}

void TestStudy::readOnlyDatabaseSaysPlainlyNothingIsSaved()
{
    TempDb t;
    t.addQuestion(1);
    // The connection is closed before the permissions change, so that the session meets a file
    // that is already read-only.
    t.close();
    const auto permissions = QFile::permissions(t.path());
    QFile::setPermissions(t.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        // The inner block ends the session, and with it the window, before the permissions are
        // given back. Nothing the window does while closing can then reach a writable file.
        Session s(t, tokyo(2024, 5, 1, 9));
        QWidget *w = s.w();
        QCOMPARE(s.log.warnings().size(), 1); // once, at start-up
        choose(w, QStringLiteral("ア"));
        click(w, "Button1");
        // A refused answer leaves the button enabled, so a second click is a second attempt with
        // its own message. One warning at start, two refused answers and one refused check make
        // the four lines expected below.
        click(w, "Button1");
        click(w, "Button11");
        QCOMPARE(s.log.criticals(), QStringList());
        const QStringList lines = s.log.firstLines();
        QCOMPARE(lines.size(), 4);
        for (int i = 1; i < 4; ++i)
            QVERIFY2(lines[i].contains(QStringLiteral("読み取り専用のため、この起動中は何も保存できません")), qPrintable(lines[i]));
        QVERIFY(lines[1].startsWith(QStringLiteral("解答は保存されていません。")));
        QVERIFY(lines[3].startsWith(QStringLiteral("チェックは保存されていません。")));
        QCOMPARE(text(w, "edtHantei"), QString());
        QCOMPARE(text(w, "dbeCheck"), QString());
        QVERIFY(control(w, "Button1")->isEnabled());
    }
    // The original permissions come back before the file is opened again for the final checks.
    QFile::setPermissions(t.path(), permissions);
    t.reopen();
    QCOMPARE(answerRows(t.db()), QStringList());
    // The read-only session must leave this table without rows too, not just the answer history.
    QCOMPARE(t.db().scalar(Statement("SELECT count(*) FROM \"qbpm:gcount\"")).toInt(), 0);
}

// Setting and removing the mark changes one field of the current question and nothing else: no
// message, no judgement, no date and no other question.
void TestStudy::checkMarkOnAndOff()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    click(w, "Button11");
    QCOMPARE(text(w, "dbeCheck"), kChecked);
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("null|◆|null"));
    // Away and back: the selection's row holds the stored mark, and so does the list.
    click(w, "Button2");
    // Going forward and back loads the question again, so the mark seen next comes from the
    // selection's row and is not just left over in the control.
    click(w, "Button3");
    QCOMPARE(text(w, "dbeCheck"), kChecked);
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    // Column 6 of the list is チェック. The list shows the new mark without the set being selected
    // again.
    QCOMPARE(grid->model()->index(0, 6).data().toString(), kChecked);

    click(w, "Button12");
    QCOMPARE(text(w, "dbeCheck"), QString());
    // Removing the mark stores a single space and not null, though the control shows it as empty.
    // Code that looks for unchecked questions has to expect both values.
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("null| |null"));
    QCOMPARE(learnerFields(s.db(), 2), QStringLiteral("null|null|null"));
    QVERIFY(s.running()); // the check buttons leave the stopwatch and the answer panel alone
    QVERIFY(control(w, "Button1")->isEnabled());
    QCOMPARE(s.log.texts, QStringList());
}

// With no question there is nothing to judge or mark. The three buttons do nothing and show no
// message, even though a letter is chosen.
void TestStudy::emptySelectionIgnoresAnswerAndChecks()
{
    TempDb t;
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    QCOMPARE(text(w, "edtSall"), QStringLiteral("0"));
    QCOMPARE(text(w, "dbeID"), QString());
    choose(w, QStringLiteral("ア"));
    for (const char *button : {"Button1", "Button11", "Button12"})
        click(w, button);
    QCOMPARE(s.log.texts, QStringList());
    QCOMPARE(text(w, "edtHantei"), QString());
    QCOMPARE(text(w, "dbeCheck"), QString());
    QCOMPARE(answerRows(s.db()), QStringList());
    click(w, "Button2"); // nothing to move to: the end of the set at once
    QVERIFY(!control(w, "Button1")->isEnabled());
}

// The rows list the buttons to click in order and the state expected afterwards. The questions
// have the ids 101 upwards, so an id can't be mistaken for a position.
void TestStudy::navigation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("answerable");
    QTest::addColumn<bool>("nextEnabled");
    QTest::addColumn<bool>("running");
    const QStringList next{"Button2"};
    // Arriving on the last question by "次問題" leaves that button enabled. One more click, the next
    // row, is what ends the set: the question stays, but answering, going on and the stopwatch are
    // switched off.
    QTest::newRow("next twice") << 3 << next + next << 3 << 103 << true << true << true;
    QTest::newRow("next at the end") << 3 << next + next + next << 3 << 103 << false << false << false;
    QTest::newRow("set of one") << 1 << next << 1 << 101 << false << false << false;
    QTest::newRow("previous on the first") << 3 << QStringList{"Button3"} << 1 << 101 << true << true << true;
    // Jumping to the last question disables "次問題" at once, unlike arriving there step by step,
    // while the question itself can still be answered.
    QTest::newRow("last") << 3 << QStringList{"Button5"} << 3 << 103 << true << false << true;
    QTest::newRow("last, previous") << 3 << QStringList{"Button5", "Button3"} << 2 << 102 << true << true << true;
    QTest::newRow("end, first") << 3 << next + next + next + QStringList{"Button4"} << 1 << 101 << true << true
                                << true;
    // From the ended state, going back leads to question 2 of 3 and makes everything usable again.
    // The end isn't a position of its own behind the last question.
    QTest::newRow("end, previous") << 3 << next + next + next + QStringList{"Button3"} << 2 << 102 << true << true
                                   << true;
}

void TestStudy::navigation()
{
    QFETCH(int, size);
    QFETCH(QStringList, clicks);
    QFETCH(int, counter);
    QFETCH(int, id);
    QFETCH(bool, answerable);
    QFETCH(bool, nextEnabled);
    QFETCH(bool, running);
    TempDb t;
    for (int i = 1; i <= size; ++i)
        t.addQuestion(100 + i);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // The clicks go through the buttons themselves and are made in sequence, each from the state
    // the one before it left.
    for (const QString &name : clicks)
        click(w, name.toLatin1().constData());
    QCOMPARE(text(w, "edtSnow"), QString::number(counter));
    QCOMPARE(text(w, "edtSall"), QString::number(size));
    QCOMPARE(text(w, "dbeID"), QString::number(id));
    QCOMPARE(control(w, "Button1")->isEnabled(), answerable);
    QCOMPARE(control(w, "Button2")->isEnabled(), nextEnabled);
    QCOMPARE(s.running(), running);
    QCOMPARE(s.log.texts, QStringList());
}

void TestStudy::endOfSetKeepsTheAnsweredQuestion()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    click(w, "Button5");
    // 100 seconds lie past the limit of 90, so both the time and the slow colour have to be
    // restored when the question is shown again.
    s.tick(100);
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QCOMPARE(textColour(w, "edtTimer"), kSlowAnswerColour);
    click(w, "Button4");
    click(w, "Button2");
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2"));
    // Answered in this set: the answer given, with its own time, and no stopwatch running.
    QCOMPARE(text(w, "edtHantei"), QStringLiteral("○"));
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:01:40"));
    QCOMPARE(textColour(w, "edtTimer"), kSlowAnswerColour);
    // Seven seconds pass on a question already answered. The 00:01:40 must survive them and the
    // click at the end of the set.
    s.tick(7);
    click(w, "Button2"); // the end: nothing more happens
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:01:40"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2"));
    QVERIFY(!control(w, "Button1")->isEnabled());
}

// The limit is 90 seconds and belongs to the slow side: 89 is still green, 90 is not.
void TestStudy::stopwatchTurnsSlow_data()
{
    QTest::addColumn<QList<int>>("ticks"); // seconds between ticks
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("slow");
    QTest::newRow("1:29") << QList<int>{89} << "00:01:29" << false;
    QTest::newRow("1:30") << QList<int>{90} << "00:01:30" << true;
    QTest::newRow("2:10 after 1:30") << QList<int>{90, 40} << "00:02:10" << true;
    // A single tick jumps from 0 to 130 seconds and skips 90 altogether. The colour must depend on
    // having passed the limit, not on a tick that hits it exactly.
    QTest::newRow("2:10 with no tick in between") << QList<int>{130} << "00:02:10" << true;
    QTest::newRow("2:10 after 1:29") << QList<int>{89, 41} << "00:02:10" << true;
}

void TestStudy::stopwatchTurnsSlow()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QString, display);
    QFETCH(bool, slow);
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    for (int seconds : ticks)
        s.tick(seconds);
    QCOMPARE(text(w, "edtTimer"), display);
    QCOMPARE(textColour(w, "edtTimer"), slow ? kSlowAnswerColour : QColor(0, 128, 0));
    // Only a start turns it green again.
    click(w, "Button4");
    QCOMPARE(textColour(w, "edtTimer"), QColor(0, 128, 0));
    // The colour changes with the start itself. The zero-second tick brings the digits up to the
    // new start before they are compared.
    s.tick(0);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:00"));
}

// Time counts for an unanswered question only from the latest arrival on the page. An answered
// question keeps its time however often the learner leaves and returns.
void TestStudy::leavingThePageRestartsAnUnansweredQuestion()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    QTabWidget *pages = s.window->PageControl1();
    s.tick(50);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:50"));
    pages->setCurrentIndex(0);
    s.tick(30);
    pages->setCurrentIndex(kStudyTab);
    // 50 seconds before leaving and 30 away are both dropped: the display starts again at zero
    // rather than at 50 or 80.
    s.tick(0);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:00"));
    s.tick(5);
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    pages->setCurrentIndex(0);
    // One minute on the other page and one back on this one change nothing, because the answer was
    // given after 5 seconds.
    s.tick(60);
    pages->setCurrentIndex(kStudyTab);
    s.tick(60);
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:05"));
    QVERIFY(!s.running());
}

void TestStudy::figuresFollowTheQuestion()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    // Only question 1 gets figures. Question 2 has none, which shows below that moving on empties
    // the views instead of leaving the old pictures.
    t.db().exec(Statement("UPDATE qbpm SET QUEST_FIG=:q, EXPLAIN_FIG=:e WHERE ID=1")
                    .bind(":q", png(1200, 300))
                    .bind(":e", png(40, 30)));
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    auto *question = control<FigureView>(w, "dbiQuest_fig");
    auto *explanation = control<FigureView>(w, "dbiExpain_fig");
    // The view holds the picture in its stored size, so fitting it to the page must not replace
    // the original.
    QCOMPARE(question->image().size(), QSize(1200, 300));
    QCOMPARE(explanation->image().size(), QSize(40, 30));
    QVERIFY(question->isVisible());
    // The explanation's picture is loaded along with the question but stays hidden until the
    // answer, like the explanation's text.
    QVERIFY(!explanation->isVisible());
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QVERIFY(explanation->isVisible());
    click(w, "Button2");
    QVERIFY(!question->hasImage());
    QVERIFY(!explanation->hasImage());
    QVERIFY(!explanation->isVisible());
}

void TestStudy::textsFollowTheQuestion()
{
    TempDb t;
    t.addQuestion(1);
    // The correct letter differs from that of question 1, "ア". A letter left over from the first
    // question would judge the "エ" below as wrong.
    t.addQuestion(2, QStringLiteral("2023年プロマネ1"), 2, 14, QStringLiteral("WBS"), QStringLiteral("エ"));
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // A function rather than a stored list, since each comparison has to read the controls again
    // after a move.
    auto shown = [&] {
        return QStringList{text(w, "dbeID"), text(w, "dbmQuest_state"), text(w, "dbmAnswer"), text(w, "dbeCorrect"),
                           text(w, "dbmExplain_state"), text(w, "dbmPoint")};
    };
    const QString choices = QStringLiteral("ア　一\nイ　二\nウ　三\nエ　四");
    QCOMPARE(shown(), QStringList({"1", "問1の問題文", choices, "ア", "問1の解説", "問1のポイント"}));
    click(w, "Button2");
    QCOMPARE(shown(), QStringList({"2", "問2の問題文", choices, "エ", "問2の解説", "問2のポイント"}));
    // The correct letter read for this question is the one the answer is judged against.
    choose(w, QStringLiteral("エ"));
    click(w, "Button1");
    QCOMPARE(text(w, "edtHantei"), kRight);
    // Moving the cursor from the list page brings the texts along.
    s.window->PageControl1()->setCurrentIndex(kListTab);
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QCOMPARE(shown(), QStringList({"1", "問1の問題文", choices, "ア", "問1の解説", "問1のポイント"}));
    QCOMPARE(s.log.texts, QStringList());
}

// When a question's texts cannot be read, its correct letter is unknown: an answer is then neither judged
// nor stored, instead of being stored as wrong.
void TestStudy::unreadableTextsStoreNoAnswer()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // The column disappears after the set was selected. The id of question 2 is already in the
    // selection and still appears, but reading its texts fails and the correct letter stays empty.
    s.db().exec(Statement("ALTER TABLE qbpm DROP COLUMN POINT"));
    click(w, "Button2");
    QCOMPARE(s.log.criticals().size(), 1);
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QCOMPARE(text(w, "dbeCorrect"), QString());
    SessionChanges changes(s.window->session());
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    // The first message came from the move to the question, the second from the attempt to answer
    // it. The panel stays unanswered, with its button enabled.
    QCOMPARE(s.log.criticals().size(), 2);
    QCOMPARE(changes.count(SessionChange::Kind::AnswerRecorded), 0);
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(control(w, "Button1")->isEnabled());
    // The file now lacks a column, so it is not opened again: read through the connection already open.
    QCOMPARE(answerRows(t.db()), QStringList());
}

void TestStudy::studyPanelResetPreparesANewSet()
{
    TempDb t;
    for (int id = 1; id <= 4; ++id)
        t.addQuestion(id);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // The old set is left in the least convenient state, on its last question and answered, so
    // each value checked below has to be reset to pass.
    click(w, "Button5");
    choose(w, QStringLiteral("イ"));
    click(w, "Button1");
    // Ids 3 and 4 match, which gives a set of two that starts at id 3. The selection is applied on
    // the session directly, and the page has to follow it without being told by the test.
    s.window->session().applySelection(Statement("SELECT * FROM qbpm WHERE ID>=:from ORDER BY ID").bind(":from", 3));
    QCOMPARE(text(w, "edtRC"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtSall"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("1"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("3"));
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "Button2")->isEnabled());
    QVERIFY(unreadable(w, "dbmExplain_state"));
    // The stopwatch waits for the learner to come to the page.
    QVERIFY(!s.running());
    s.window->PageControl1()->setCurrentIndex(0);
    QVERIFY(s.running());
}

// The study page and the list stand on the same cursor. A move on either one is visible on the
// other.
void TestStudy::listPageSharesTheCurrentQuestion()
{
    TempDb t;
    for (int id = 1; id <= 6; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    // The learner's fields are written before the session starts, because the selection is a
    // snapshot and would not pick them up later.
    t.db().exec(Statement("UPDATE qbpm SET HANTEI='×', CKMARK='◆', study_date='2024-04-30' WHERE ID=2"));
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    click(w, "Button2");
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2"));

    s.window->PageControl1()->setCurrentIndex(kListTab);
    QCOMPARE(text(w, "Label23"),
             QStringLiteral("（注意）判定、チェック、解答日は、メニューで［選択実行］をすると更新されます。"));
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    QAbstractItemModel *model = grid->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"ID", "試験", "問題", "中分類", "キーワード", "判定", "チェック", "解答日"}));
    // Column widths in pixels, for the exam's name and the date of the last answer.
    QCOMPARE(grid->columnWidth(1), 221);
    QCOMPARE(grid->columnWidth(7), 183);
    QStringList second;
    for (int c = 0; c < model->columnCount(); ++c)
        second << model->index(1, c).data().toString();
    // The date is stored as 2024-04-30 and displayed with slashes. The conversion is a matter for
    // the list's model and leaves the stored form alone.
    QCOMPARE(second, (QStringList{"2", "2023年プロマネ1", "2", "プロジェクトマネジメント", "WBS", "×", "◆",
                                  "2024/04/30"}));
    QCOMPARE(model->index(1, 6).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The step made by "次問題" on the study page has moved the list's current row as well: row 1 is
    // the second question.
    QCOMPARE(grid->currentIndex().row(), 1);

    // Row 4 is the fifth question, whose id is 5 because the ids were given in order from 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(4, 1)).center());
    QCOMPARE(text(w, "dbeID"), QStringLiteral("5"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("5")); // the counter is the cursor's row
    QCOMPARE(s.log.texts, QStringList());
}

// A learner who never touches the mouse: choose by key, Enter answers, Enter or → goes on.
void TestStudy::keyboardAloneAnswersThreeQuestions()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    auto *letters = control<QComboBox>(w, "cbxAns");
    // The answer list has the focus on arrival, so the first key can already choose a letter.
    QCOMPARE(w->focusWidget(), letters);

    s.tick(12);
    type(w, Qt::Key_1, QStringLiteral("1"));
    type(w, Qt::Key_Return, QStringLiteral("\r"));
    QCOMPARE(text(w, "edtHantei"), kRight);
    // Answering hands the focus to "次問題". That is why the same key first answers and then, pressed
    // again, goes on to the next question.
    QCOMPARE(w->focusWidget(), control(w, "Button2"));
    type(w, Qt::Key_Return, QStringLiteral("\r")); // Enter on "次問題"
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QCOMPARE(w->focusWidget(), letters);

    s.tick(20);
    type(w, Qt::Key_unknown, QStringLiteral("イ"));
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return. Both have to
    // answer.
    type(w, Qt::Key_Enter, QStringLiteral("\r")); // the keypad's Enter
    QCOMPARE(text(w, "edtHantei"), kWrong);
    type(w, Qt::Key_Right);
    QCOMPARE(text(w, "dbeID"), QStringLiteral("3"));
    QCOMPARE(w->focusWidget(), letters);

    s.tick(30);
    type(w, Qt::Key_E, QStringLiteral("e"));
    type(w, Qt::Key_Return, QStringLiteral("\r"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("3"));
    // On the last question too, the focus must not fall on the check button, where a further Enter
    // would set a mark unasked.
    QVERIFY(w->focusWidget() != control(w, "Button11"));

    QCOMPARE(s.log.texts, QStringList());
    QCOMPARE(text(w, "edtAnsRC"), QStringLiteral("3"));
    const QStringList rows = answerRows(s.db());
    QCOMPARE(rows.size(), 3);
    // The times add up from 09:00:00: 12 seconds, 20 more make 09:00:32, and 30 more 09:01:02.
    // Each row stores just its own share.
    QVERIFY2(rows[0].contains(QStringLiteral("|ア|○|2024-05-01 09:00:12|1|0|2024-05-01|00:00:12")), qPrintable(rows[0]));
    QVERIFY2(rows[1].contains(QStringLiteral("|イ|×|2024-05-01 09:00:32|2|1|2024-05-01|00:00:20")), qPrintable(rows[1]));
    QVERIFY2(rows[2].contains(QStringLiteral("|エ|×|2024-05-01 09:01:02|3|1|2024-05-01|00:00:30")), qPrintable(rows[2]));
}

// Each row types its keys on the first of three questions, 101 to 103, whose correct letter is
// "ア". An empty judgement means the question shown is unanswered.
void TestStudy::studyKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("judgement");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("digits choose") << QStringList{"3"} << 101 << "" << "ウ";
    QTest::newRow("half-width kana chooses") << QStringList{"ｲ"} << 101 << "" << "イ";
    QTest::newRow("romaji upper case chooses") << QStringList{"U"} << 101 << "" << "ウ";
    // Neither key stands for one of the four letters: 5 lies past the last position. They are
    // ignored without a message.
    QTest::newRow("other letters choose nothing") << QStringList{"o", "5"} << 101 << "" << "";
    // The letter chosen with 1 is dropped by the move. It is neither stored nor carried over to
    // question 102.
    QTest::newRow("→ before answering skips to the next") << QStringList{"1", "Right"} << 102 << "" << "";
    // The first Enter moves the focus to "次問題". Without a check for auto-repeat, holding the key
    // down would press that button and skip past the judgement.
    QTest::newRow("a held Enter answers once") << QStringList{"1", "Enter", "held Enter"} << 101 << "○" << "ア";
    QTest::newRow("after answering the choice stays") << QStringList{"2", "Enter", "4"} << 101 << "×" << "イ";
    QTest::newRow("→ after answering goes on") << QStringList{"1", "Enter", "Right"} << 102 << "" << "";
    // The second Enter goes on to 102 and the left arrow back to 101, which shows its "○" and its
    // letter again.
    QTest::newRow("← goes back to the answer given") << QStringList{"1", "Enter", "Enter", "Left"} << 101 << "○" << "ア";
}

void TestStudy::studyKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(int, id);
    QFETCH(QString, judgement);
    QFETCH(QString, chosen);
    TempDb t;
    for (int i = 1; i <= 3; ++i)
        t.addQuestion(100 + i);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    for (const QString &key : keys)
        typeNamed(w, key);
    QCOMPARE(text(w, "dbeID"), QString::number(id));
    QCOMPARE(text(w, "edtHantei"), judgement);
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentText(), chosen);
    QCOMPARE(s.log.texts, QStringList());
}

void TestStudy::positionBoxMovesAndNeverAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a position") << "3" << 103 << "3";
    // On the answer list, 4 would choose "エ". In this box it can only be a position, and with
    // three questions there is none, so the old number returns.
    QTest::newRow("a letter key's digit") << "4" << 101 << "1"; // no such position: put back
    QTest::newRow("zero") << "0" << 101 << "1";
    QTest::newRow("the first") << "1" << 101 << "1";
}

// Typing in "n／m" takes a position: Enter goes there; nothing is ever answered from it.
void TestStudy::positionBoxMovesAndNeverAnswers()
{
    QFETCH(QString, typed);
    QFETCH(int, id);
    QFETCH(QString, shown);
    TempDb t;
    for (int i = 1; i <= 3; ++i)
        t.addQuestion(100 + i);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    auto *box = control<QLineEdit>(w, "edtSnow");
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->hasFocus());
    // The box already contains "1". Selecting it lets the typed digit replace it; otherwise the
    // digit would be added to the 1 and name a different position.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(text(w, "dbeID"), QString::number(id));
    QCOMPARE(text(w, "edtSnow"), shown);
    QCOMPARE(text(w, "edtHantei"), QString());
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentIndex(), -1);
    QCOMPARE(answerRows(s.db()), QStringList());
    QCOMPARE(s.log.texts, QStringList());
}

// 次の問題 in the header goes on without an answer; at the set's end it stays.
void TestStudy::nextQuestionButtonSkips()
{
    TempDb t;
    for (int i = 1; i <= 2; ++i)
        t.addQuestion(100 + i);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    click(w, "btnNextQuestion");
    QCOMPARE(text(w, "dbeID"), QStringLiteral("102"));
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2"));
    QVERIFY(control(w, "Button1")->isEnabled());
    // A second click at the end of a set of two leaves the question as it is, and skipping has
    // stored no answer for either.
    click(w, "btnNextQuestion");
    QCOMPARE(text(w, "dbeID"), QStringLiteral("102"));
    QCOMPARE(answerRows(s.db()), QStringList());
}

// A question answered in this set shows, when returned to, the answer given, its judgement, the
// explanation and its check mark; only もう一度解答する answers it again, on purpose.
void TestStudy::returningShowsTheAnswerGiven()
{
    TempDb t;
    for (int i = 1; i <= 2; ++i)
        t.addQuestion(100 + i);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // These 12 seconds belong to the first answer and have to reappear on returning, although the
    // stopwatch has run for question 102 in the meantime.
    s.tick(12);
    choose(w, QStringLiteral("イ"));
    click(w, "Button1");
    // The mark is set after answering, so returning has to bring back a change made later than the
    // answer itself.
    click(w, "Button11"); // ◆
    click(w, "Button2");
    QVERIFY(!control(w, "btnAnswerAgain")->isVisible());
    click(w, "Button3"); // back
    QCOMPARE(text(w, "dbeID"), QStringLiteral("101"));
    QCOMPARE(text(w, "edtHantei"), QStringLiteral("×"));
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentText(), QStringLiteral("イ"));
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:12"));
    QCOMPARE(text(w, "dbeCheck"), kChecked);
    QVERIFY(!unreadable(w, "dbmExplain_state"));
    QVERIFY(!unreadable(w, "dbeCorrect"));
    QVERIFY(!control(w, "Button1")->isEnabled());
    QVERIFY(!s.running());
    // Enter goes on, it does not answer again.
    typeNamed(w, QStringLiteral("Enter"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("102"));
    click(w, "Button3");
    // Two returns and one Enter have added no row: looking at an answer again is not answering it.
    QCOMPARE(answerRows(s.db()).size(), 1);
    click(w, "btnAnswerAgain");
    QVERIFY(control(w, "Button1")->isEnabled());
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(s.running());
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QCOMPARE(text(w, "edtHantei"), QStringLiteral("○"));
    // The deliberate second answer is appended. The first row stays in the history beside it.
    QCOMPARE(answerRows(s.db()).size(), 2);
    QCOMPARE(s.log.texts, QStringList());
}

// Enter presses whichever button has the focus, as Space does.
void TestStudy::enterClicksTheFocusedButton()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    // The focus is set directly to a button that Enter does not reach on the normal path from
    // answer to next question.
    control(w, "Button11")->setFocus();
    type(w, Qt::Key_Return, QStringLiteral("\r"));
    QCOMPARE(text(w, "dbeCheck"), kChecked);
    QCOMPARE(learnerFields(s.db(), 1), QStringLiteral("null|◆|null"));
    control(w, "Button5")->setFocus();
    type(w, Qt::Key_Enter, QStringLiteral("\r"));
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QCOMPARE(text(w, "edtHantei"), QString()); // the study page's own Enter did not answer as well
    QCOMPARE(s.log.texts, QStringList());
}

// Moving through the list with the keys shows each question unanswered, as the mouse does.
void TestStudy::arrowKeysInTheListShowNoAnswer()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id);
    // Question 2 has a judgement from an earlier time. It was not answered in this session, so the
    // list must not make it appear as answered.
    t.db().exec(Statement("UPDATE qbpm SET HANTEI='○' WHERE ID=2"));
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    // Question 1 is answered first, which disables the panel. The move to question 2 then has to
    // clear a real answer and not just leave an empty panel as it was.
    choose(w, QStringLiteral("ア"));
    click(w, "Button1");
    QVERIFY(!control(w, "Button1")->isEnabled());

    s.window->PageControl1()->setCurrentIndex(kListTab);
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    grid->setFocus();
    // A real key press on the grid, since the point is that moving by key resets the panel just
    // like moving by mouse.
    type(w, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 1);
    s.window->PageControl1()->setCurrentIndex(kStudyTab);
    QCOMPARE(text(w, "dbeID"), QStringLiteral("2"));
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(control(w, "cbxAns")->isEnabled());
    QCOMPARE(control<QComboBox>(w, "cbxAns")->currentIndex(), -1);
    QCOMPARE(text(w, "edtHantei"), QString());
    QVERIFY(!control(w, "dbiExpain_fig")->isVisibleTo(s.page()));
    for (const char *hidden : {"dbeCorrect", "dbmExplain_state", "dbmPoint"})
        QVERIFY2(unreadable(w, hidden), hidden);
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("2")); // the counter is the cursor's row
}

void TestStudy::tabLeavesTheGrid_data()
{
    // Stored as a plain int, which Qt Test can keep in its table without further registration, and
    // turned back into modifiers for the key click.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab") << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Tab") << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestStudy::tabLeavesTheGrid()
{
    QFETCH(int, modifiers);
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    s.window->PageControl1()->setCurrentIndex(kListTab);
    auto *grid = control<QTableView>(w, "dbgQuestSelect");
    grid->setFocus();
    QCOMPARE(w->focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    QVERIFY(w->focusWidget() != grid);
    // By default Tab in a table view moves to the next cell, and Ctrl+Tab in a tab widget turns
    // the page. Neither may happen here: only the focus changes, with the row and the page as
    // before.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(s.window->PageControl1()->currentIndex(), kListTab);
}

void TestStudy::wheelChangesOnlyAFocusedList_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("under the pointer only") << false;
    QTest::newRow("with the focus") << true;
}

// Scrolling the choices beside the answer list (or a page of the menu) never changes a choice by the way.
void TestStudy::wheelChangesOnlyAFocusedList()
{
    QFETCH(bool, focused);
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    activate(w);
    // The search covers all pages of the window, so a list added to any of them is tested without
    // a change here.
    const QList<QComboBox *> lists = w->findChildren<QComboBox *>();
    QVERIFY(lists.size() > 1); // the answer list and the menu's lists
    for (QComboBox *list : lists) {
        // A disabled list, or one with fewer than two entries, has nothing the wheel could change
        // and would fail the focused case.
        if (!list->isEnabled() || list->count() < 2)
            continue;
        list->setCurrentIndex(0);
        if (focused) {
            QTabWidget *pages = s.window->PageControl1();
            // A control on a page that is not in front can't take the focus, so the page
            // containing the list is brought forward first.
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(list))
                    pages->setCurrentIndex(i);
            list->setFocus();
            QVERIFY(list->hasFocus());
        } else {
            // The window itself takes the focus, which makes sure that the list does not have it
            // from an earlier step.
            w->setFocus();
        }
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        // An angle delta of -120 is one notch downwards. From index 0 that leads to index 1, so a
        // list that reacts is sure to show it.
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        // Covers both cases at once: with the focus the index must have left 0, without it the
        // index must still be 0. The list's name in the message tells which one failed.
        QVERIFY2((list->currentIndex() == 0) != focused, qPrintable(list->objectName()));
    }
}

// The answer list is disabled after answering, which styles usually draw in a faint grey. This
// test measures the drawn pixels, because the palette alone does not tell what the style makes of
// it.
void TestStudy::answeredChoiceStaysReadable()
{
    TempDb t;
    t.addQuestion(1);
    Session s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    auto *letters = control<QComboBox>(w, "cbxAns");
    choose(w, QStringLiteral("イ"));
    click(w, "Button1");
    QVERIFY(!letters->isEnabled());
    QCOMPARE(letters->currentText(), QStringLiteral("イ"));

    // What the learner sees: the darkest pixel of the text against the field's commonest colour.
    QStyleOptionComboBox option;
    option.initFrom(letters);
    // The style names the part of the box that holds the text. Cutting the picture down to it
    // keeps the frame and the arrow from counting as the darkest pixels.
    const QRect field = letters->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, letters);
    const QImage image = letters->grab().toImage().copy(field);
    QHash<QRgb, int> counts;
    // Starting from white, any darker pixel replaces it. Smoothed edges of the letters are lighter
    // than their core, so the minimum comes closest to the true text colour.
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++counts[c.rgb()];
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    QRgb background = 0;
    // The text covers a small part of the field, so the commonest colour is its background. The
    // start value 0 has no opacity and is not among the counted colours, whose alpha is full; its
    // count reads as 0 and the first entry replaces it.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double ratio = contrast(darkest, QColor::fromRgb(background));
    // 4.5 is the WCAG minimum (level AA) for text of normal size. The measured ratio is printed on
    // failure.
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
}

void TestStudy::setAnswersSumUpTheSet_data()
{
    // Each step: "+id" right, "-id" wrong, "~id" taken back (10 seconds each answer).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("setOrder");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("right");
    QTest::addColumn<QList<qint64>>("retry");
    QTest::newRow("nothing answered") << QStringList{} << QList<qint64>{1, 2} << 0 << 0 << QList<qint64>{};
    // Answered in the order 3, 2, 1, yet the wrong ones come back as 1, 3: the order of the set
    // decides, not the order of answering.
    QTest::newRow("wrong ones in the set's order")
        << QStringList{"-3", "+2", "-1"} << QList<qint64>{1, 2, 3} << 3 << 1 << QList<qint64>{1, 3};
    // Four steps on two questions count as two answers. Question 1 ends right and leaves the retry
    // list, and question 2 appears there once although it was wrong twice.
    QTest::newRow("answered again: the newest counts")
        << QStringList{"-1", "+1", "-2", "-2"} << QList<qint64>{1, 2} << 2 << 1 << QList<qint64>{2};
    // Taking back the answer to question 2 leaves it neither wrong nor answered, so only question
    // 1 remains in the figures.
    QTest::newRow("taken back") << QStringList{"-1", "-2", "~2"} << QList<qint64>{1, 2} << 1 << 0 << QList<qint64>{1};
    // Question 2 is in the set and comes first. Questions 9 and 8 are not, and follow in the order
    // in which they were answered.
    QTest::newRow("not in the set's rows: after them, as answered")
        << QStringList{"-9", "-2", "-8"} << QList<qint64>{1, 2} << 3 << 0 << QList<qint64>{2, 9, 8};
}

// Works on SetAnswers alone, without window, database or clock.
void TestStudy::setAnswersSumUpTheSet()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, setOrder);
    QFETCH(int, answered);
    QFETCH(int, right);
    QFETCH(QList<qint64>, retry);
    study::SetAnswers set;
    for (const QString &step : std::as_const(steps)) {
        // The first character is the kind of step and the rest is the question's id, so "-3" means
        // question 3 answered wrong and not the number -3.
        const qint64 id = step.mid(1).toLongLong();
        if (step.startsWith(u'~'))
            set.forget(id);
        else
            set.record(id, step.startsWith(u'+'), 10);
    }
    const study::SetAnswers::Summary summary = set.summary();
    QCOMPARE(summary.answered, answered);
    QCOMPARE(summary.right, right);
    // Only the answer that counts contributes its 10 seconds. In the row with four steps on two
    // questions the sum is 20, not 40.
    QCOMPARE(summary.seconds, 10 * answered);
    QCOMPARE(set.wrongInOrder(setOrder), retry);
}

// Supplies a main function that creates the application object, without which no widget can be
// made, and runs the tests. The moc file after it is included because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_MAIN(TestStudy)
#include "test_study.moc"
