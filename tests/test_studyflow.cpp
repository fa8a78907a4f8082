// What a learner meets in the first hour, on a 1366 x 768 screen (this program's offscreen screen): the
// exam day asked at start-up, an empty set, the end of a set and its wrong answers again, the check key,
// the question kept in view, the focus frame, the exports' names and the manual's link.
#include "fixtures.h"

#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/settings/settings.h"
#include "core/storage/dataset.h"
#include "core/answer/marks.h"
#include "ui/menu/examdatedialog.h"
#include "ui/help/helppage.h"
#include "ui/app/tform1.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/study/studypage.h"
#include "ui/widgets/statusline.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Position of the study page among the tabs of PageControl1. It is an index, not a name, so moving
// the tabs means changing this value.
constexpr int kStudyTab = 1;

// The start-up question answered by the test for the length of one test; then no question again.
struct AskerGuard
{
    // The asker is static in TForm1, so it is set for the whole process rather than for one
    // window. Create the guard before the window, since the question comes up as the window is
    // shown, and after the locals the asker captures by reference, so that it is replaced before
    // they go.
    explicit AskerGuard(TForm1::ExamDateAsker asker) { TForm1::setExamDateAsker(std::move(asker)); }
    ~AskerGuard()
    {
        // Does not bring back the asker set before: it leaves one that opens nothing and returns
        // false, so a later test with a passed exam day cannot block on a dialog.
        TForm1::setExamDateAsker([](QWidget *, StudySession &, const QString &) { return false; });
    }
};

// Picks the answer by its position in kLetters, so the combo box must list the letters in that
// same order. A letter not in kLetters gives -1, which clears the choice.
void choose(QWidget *root, const QString &letter)
{
    control<QComboBox>(root, "cbxAns")->setCurrentIndex(kLetters.indexOf(letter));
}

// A key as the learner types it, to whatever has the focus.
void type(QWidget *window, Qt::Key key, const QString &text = {})
{
    // The key goes straight to the focus widget and, if ignored there, up through its parents, as
    // Qt does for key events. The window must therefore have a focus widget before this is called.
    QWidget *focus = window->focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // The focus is looked up again because handling the press may have moved it, and the release
    // belongs to whatever has it now.
    QApplication::sendEvent(window->focusWidget(), &release);
}

// Runs act on the next modal dialog of type T as soon as it is open.
template<typename T>
void onModal(std::function<void(T *)> act)
{
    // A modal dialog holds its caller in a nested event loop, so the test cannot act after the
    // call that opens it. The timer keeps firing inside that loop. Call this before the step that
    // opens the dialog, and once for each dialog expected: the timer polls until one of type T
    // appears.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, because act may let events through and a second tick would
            // then run it again on the same dialog.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// Whether the control (or its top `height` pixels) lies wholly inside what the window shows: the page's
// header, or the part of the page's content its scroll area shows.
bool inView(TForm1 &window, QWidget *widget, int height = -1)
{
    // Both rectangles are taken in window coordinates, so the scroll position is already counted
    // in. A negative height means the whole control.
    const QRect at(widget->mapTo(&window, QPoint(0, 0)), QSize(widget->width(), height < 0 ? widget->height() : height));
    if (!window.rect().contains(at))
        return false;
    QScrollArea *scroller = window.pageScroller();
    // A control outside the scroll area only has to fit in the window. One inside it can lie
    // within the window's rectangle and still be scrolled out of sight, so it is checked against
    // the viewport as well.
    if (!scroller->isAncestorOf(widget))
        return true;
    const QRect shown(scroller->viewport()->mapTo(&window, QPoint(0, 0)), scroller->viewport()->size());
    return shown.contains(at);
}

// A window already turned to the study page, with its clock moved by hand. Tests put their
// questions into the database before creating it, so the page opens on a set that has them.
struct Study : WindowSession
{
    Study(TempDb &db, const QDateTime &now) : WindowSession(db, now)
    {
        window->PageControl1()->setCurrentIndex(kStudyTab);
    }
    void tick(int seconds)
    {
        // The clock moves in milliseconds and the timer's slot is called once for the whole step,
        // so the time shown depends on the clock and not on how long the test takes or how often
        // the slot runs.
        clock.advance(seconds * 1000);
        window->page<StudyPage>()->Timer1Timer();
    }
    bool running() const { return control<QTimer>(window->page<StudyPage>(), "Timer1")->isActive(); }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestStudyFlow : public QObject
{
    Q_OBJECT

private slots:
    void examDateAskedAtStartUp_data();
    void examDateAskedAtStartUp();
    void examDateDialogCancelledKeepsTheDefault();
    void emptySelectionLeavesNothingToAnswer();
    void idsSelectionKeepsTheGivenOrder();
    void endOfSetSummary_data();
    void endOfSetSummary();
    void checkKeyTogglesTheMark();
    void smallScreenKeepsTheQuestionInView();
    void maximisedWindowKeepsThePages();
    void focusIsFramed();
    void exportOffersADatedNameAndSaysWhere();
    void saveDialogListIsJapanese();
    void helpLinkOpensTheManual();
};

void TestStudyFlow::examDateAskedAtStartUp_data()
{
    QTest::addColumn<QString>("stored"); // empty: never set
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("asked");
    // The question is due only when the exam day in force lies strictly before today. A stored day
    // takes the place of the built-in one, so both are tried on either side of today.
    QTest::newRow("built-in day passed") << "" << QDate(2025, 1, 10) << true;
    QTest::newRow("built-in day ahead") << "" << QDate(2024, 5, 1) << false;
    // The boundary: on the exam day itself nothing is asked, as the day has not yet passed.
    QTest::newRow("built-in day is today") << "" << defaultExamDate() << false;
    QTest::newRow("learner's own day passed") << "2024-04-21" << QDate(2025, 1, 10) << true;
    QTest::newRow("learner's own day ahead") << "2025-04-21" << QDate(2025, 1, 10) << false;
}

void TestStudyFlow::examDateAskedAtStartUp()
{
    QFETCH(QString, stored);
    QFETCH(QDate, today);
    QFETCH(bool, asked);
    TempDb t;
    // Written before the window exists, so that the day is already there at start-up, as if chosen
    // in an earlier run.
    if (!stored.isEmpty())
        t.db().exec(Statement("INSERT INTO settings(name,value) VALUES('exam_date',:v)").bind(":v", stored));
    QStringList prompts;
    AskerGuard guard([&](QWidget *, StudySession &session, const QString &prompt) {
        prompts << prompt;
        session.setExamDate(QDate(2025, 4, 20));
        return true;
    });
    WindowSession s(t, tokyo(today.year(), today.month(), today.day(), 9));
    QVERIFY(prompts.isEmpty()); // not before the window shows
    // The question arrives through the event loop and not from the window's construction, so
    // events must be handled before the prompts are counted.
    QCoreApplication::processEvents();
    QCOMPARE(prompts.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(prompts.first(), QStringLiteral("試験日が過ぎています。受験する試験日を設定してください。"));
        // Both rows that ask have 2025-01-10 as today. From there to 2025-04-20 is 21 days left in
        // January, 28 in February, 31 in March and 20 in April: 100. It also shows that the menu
        // took up the new day without a restart.
        QCOMPARE(text(s.w(), "edtRemainderday"), QStringLiteral("100"));
    }
    // Once in a run, whatever the answer.
    s.window->hide();
    // Showing the window again and calling the question directly are two ways it could come up a
    // second time. The count must stay as it was for both, including the rows where it was 0.
    s.window->show();
    QCoreApplication::processEvents();
    s.window->askExamDateAtStart();
    QCOMPARE(prompts.size(), asked ? 1 : 0);
    QCOMPARE(s.log.texts, QStringList());
}

// The real dialog, cancelled: the built-in day stays, and it is not asked again in the run.
void TestStudyFlow::examDateDialogCancelledKeepsTheDefault()
{
    TempDb t;
    AskerGuard guard([](QWidget *parent, StudySession &session, const QString &prompt) {
        return askExamDate(parent, session, prompt);
    });
    QString shownPrompt;
    QDate offered, refused;
    int dialogs = 0;
    // Set up before the window, because the dialog opens while the test is waiting in the event
    // loop below.
    onModal<QDialog>([&](QDialog *dialog) {
        ++dialogs;
        // The texts of all labels are joined, so the test does not depend on which label carries
        // the prompt.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            shownPrompt += label->text();
        auto *date = dialog->findChild<QDateEdit *>(QStringLiteral("dteExamDate"));
        QVERIFY(date);
        // The next exam day is offered, and no past day can be chosen.
        offered = date->date();
        // The date edit holds a value below its minimum at that minimum: 2024-12-01 comes back as
        // 2025-01-10, which is today. Today itself can therefore be chosen.
        date->setDate(QDate(2024, 12, 1));
        refused = date->date();
        dialog->reject();
    });
    WindowSession s(t, tokyo(2025, 1, 10, 9));
    QTRY_COMPARE(dialogs, 1);
    QVERIFY2(shownPrompt.contains(QStringLiteral("試験日が過ぎています。")), qPrintable(shownPrompt));
    // The built-in day is 2024/10/13; the day offered has the same month and day one year on, the
    // first such day after 2025-01-10.
    QCOMPARE(offered, QDate(2025, 10, 13));
    QCOMPARE(refused, QDate(2025, 1, 10));
    // Cancelling stores nothing. The session still returns a day, the built-in one, so examDateSet
    // is what tells a chosen day from the default.
    QVERIFY(!s.window->session().examDateSet());
    QCOMPARE(s.window->session().examDate(), defaultExamDate());
    // The menu says the day has passed, with no count below zero, and offers the button.
    QVERIFY(!control(s.w(), "edtRemainderday")->isVisibleTo(s.w()));
    QCOMPARE(text(s.w(), "Label47"), QStringLiteral("です。　試験日 2024/10/13 は過ぎました"));
    QVERIFY(control(s.w(), "btnExamDate")->isVisibleTo(s.w()));
    // The session refuses a past day by itself, here the day before today, so the rule does not
    // rest on the dialog's minimum alone.
    QVERIFY_THROWS_EXCEPTION(DbError, s.window->session().setExamDate(QDate(2025, 1, 9)));
    s.window->askExamDateAtStart();
    QTest::qWait(20);
    QCOMPARE(dialogs, 1);
    QCOMPARE(s.log.texts, QStringList());
}

void TestStudyFlow::emptySelectionLeavesNothingToAnswer()
{
    TempDb t;
    t.addQuestion(1);
    t.addQuestion(2);
    Study s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    QVERIFY(s.running());
    // Neither question carries the check mark, so this selection matches no rows.
    s.window->session().applySelection(selection::allByMode(selection::SelectionMode::Checked));
    QCOMPARE(s.log.texts, QStringList{QStringLiteral("条件に合う問題はありません")});
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("0"));
    QCOMPARE(text(w, "edtSall"), QStringLiteral("0"));
    for (const char *name : {"Button1", "cbxAns", "Button2"})
        QVERIFY2(!control(w, name)->isEnabled(), name);
    QVERIFY(!s.running());
    // The time goes back to zero, and not just to a stop, so nothing of the set that was open
    // before is left on the page.
    QCOMPARE(text(w, "edtTimer"), QStringLiteral("00:00:00"));
    // Coming back to the page starts nothing; nor do the moves.
    s.window->PageControl1()->setCurrentIndex(0);
    // Opening the page started the timer when there were questions, so this is the step that could
    // start it again on an empty set.
    s.window->PageControl1()->setCurrentIndex(kStudyTab);
    for (const char *name : {"Button3", "Button4", "Button5"})
        click(w, name);
    QVERIFY(!s.running());
    QVERIFY(!control(w, "Button1")->isEnabled());
}

void TestStudyFlow::idsSelectionKeepsTheGivenOrder()
{
    TempDb t;
    for (int id = 1; id <= 4; ++id)
        t.addQuestion(id);
    // Runs the statement against the database and collects the ID column in the order the rows
    // come back, which is what the comparisons below are about.
    auto ids = [&](const QList<qint64> &wanted) {
        QSqlQuery q = t.db().exec(selection::byIds(wanted));
        QList<qint64> out;
        while (q.next())
            out << q.value(QStringLiteral("ID")).toLongLong();
        return out;
    };
    // Given as 3, 1 because ascending order would hide a lost order: a plain filter on the ids
    // promises no order at all.
    QCOMPARE(ids({3, 1}), (QList<qint64>{3, 1}));
    QCOMPARE(ids({4}), (QList<qint64>{4}));
    // An empty list must still make a statement that runs and returns no rows; an id that does not
    // exist is likewise left out without an error.
    QCOMPARE(ids({}), QList<qint64>());
    QCOMPARE(ids({9}), QList<qint64>());
}

void TestStudyFlow::endOfSetSummary_data()
{
    QTest::addColumn<QStringList>("chosen"); // one letter per question; the right one is ア
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QList<qint64>>("retried");
    // The second answer is the wrong one, so the counts are 2 and 1 and only question 2 comes
    // back. In the next row questions 1 and 3 are wrong and come back in that order.
    QTest::newRow("one wrong") << QStringList{"ア", "イ", "ア"} << "正解 2" << "不正解 1" << QList<qint64>{2};
    QTest::newRow("two wrong, set order") << QStringList{"エ", "ア", "ウ"} << "正解 1" << "不正解 2"
                                          << QList<qint64>{1, 3};
    QTest::newRow("all right") << QStringList{"ア", "ア", "ア"} << "正解 3" << "不正解 0" << QList<qint64>{};
}

void TestStudyFlow::endOfSetSummary()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, right);
    QFETCH(QString, wrong);
    QFETCH(QList<qint64>, retried);
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    Study s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    auto *panel = control(w, "pnlSetSummary");
    QTRY_VERIFY(s.window->pageScroller()->verticalScrollBar()->maximum() > 0); // laid out on the short screen
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!panel->isVisible());
        // The steps are 5, 7 and 9 seconds, 21 in all, which is the total the summary must show.
        // Uneven steps keep a sum of all three from being mistaken for one question's time
        // multiplied.
        s.tick(5 + 2 * i);
        choose(w, chosen[i]);
        click(w, "Button1");
        // No move after the last question: its answer ends the set, and the button is checked to
        // be disabled further down.
        if (i < 2)
            click(w, "Button2");
    }
    QVERIFY(panel->isVisible());
    // It covers nothing of the last question: its text, figure, choices or judgement; and it is in view.
    const QRect summary(panel->mapTo(w, QPoint(0, 0)), panel->size());
    for (const char *read : {"dbmQuest_state", "dbiQuest_fig", "dbmAnswer", "edtHantei", "dbeCorrect", "dbmExplain_state"}) {
        QWidget *shown = control(w, read);
        QVERIFY2(!summary.intersects(QRect(shown->mapTo(w, QPoint(0, 0)), shown->size())), read);
    }
    // Retried for a while, because the page may scroll to the panel only once events are handled.
    QTRY_VERIFY(inView(*s.window, panel));
    QCOMPARE(text(w, "lblSummaryAnswered"), QStringLiteral("解答 3 問"));
    QCOMPARE(text(w, "lblSummaryRight"), right);
    QCOMPARE(text(w, "lblSummaryWrong"), wrong);
    QCOMPARE(text(w, "lblSummaryTime"), QStringLiteral("解答時間 00:00:21"));
    auto *retry = control<QPushButton>(w, "btnRetryWrong");
    QCOMPARE(retry->text(), QStringLiteral("間違えた問題をもう一度"));
    // With no wrong answers there is nothing to repeat, so the button is disabled and the rest of
    // the test does not apply to that row.
    QCOMPARE(retry->isEnabled(), !retried.isEmpty());
    QVERIFY(!control(w, "Button2")->isEnabled());
    if (retried.isEmpty())
        return;
    QCOMPARE(w->focusWidget(), retry); // Enter goes on from here

    // Created only now, so that it counts the changes caused by the retry and none from answering
    // the set.
    SessionChanges changes(s.window->session());
    click(w, "btnRetryWrong");
    // Exactly one: the repeated set must be applied in a single step, not built up through several
    // selections.
    QCOMPARE(changes.count(SessionChange::Kind::SelectionApplied), 1);
    QueryDataset &set = s.window->session().qryQuestSelect();
    QList<qint64> ids;
    for (int row = 0; row < set.recordCount(); ++row)
        ids << set.value(row, set.columnIndex(selection::list::kId)).toLongLong();
    QCOMPARE(ids, retried);
    QVERIFY(!panel->isVisible());
    QCOMPARE(text(w, "edtSnow"), QStringLiteral("1"));
    // The counters belong to the new set, not the old one. With questions 1 and 3 wrong they read
    // 1 of 2, and the question shown is 1.
    QCOMPARE(text(w, "edtSall"), QString::number(retried.size()));
    QCOMPARE(text(w, "dbeID"), QString::number(retried.first()));
    QVERIFY(control(w, "Button1")->isEnabled());
    QVERIFY(s.running());
    QCOMPARE(s.log.texts, QStringList());
}

void TestStudyFlow::checkKeyTogglesTheMark()
{
    TempDb t;
    t.addQuestion(1);
    Study s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    // The key is sent to the focus widget, so the window has to be active first.
    s.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
    QVERIFY(control(w, "Button11")->toolTip().contains(QStringLiteral("C キー")));
    QVERIFY(control(w, "Button12")->toolTip().contains(QStringLiteral("C キー")));
    type(w, Qt::Key_C, QStringLiteral("c"));
    QCOMPARE(text(w, "dbeCheck"), kChecked);
    // The same key with a capital letter as its text: the case typed must make no difference, and
    // the second press removes the mark.
    type(w, Qt::Key_C, QStringLiteral("C"));
    QCOMPARE(text(w, "dbeCheck"), QString());
    // A third press leaves the mark set, so the reopened database has something to show. After an
    // even number of presses an unsaved mark would look the same as a saved one.
    type(w, Qt::Key_C, QStringLiteral("c"));
    t.reopen();
    QSqlQuery q = t.db().exec(Statement("SELECT CKMARK FROM qbpm WHERE ID=1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kChecked);
    QCOMPARE(s.log.texts, QStringList());
}

// The study page is taller than this screen: a new question shows from its top, an answer shows its
// judgement and 次問題.
void TestStudyFlow::smallScreenKeepsTheQuestionInView()
{
    TempDb t;
    for (int id = 1; id <= 3; ++id)
        t.addQuestion(id, QStringLiteral("2023年プロマネ1"), id);
    Study s(t, tokyo(2024, 5, 1, 9));
    QWidget *w = s.w();
    TForm1 &window = *s.window;
    // The test only means something at this screen size, so the size is checked first. The scroll
    // range below is waited for with the same aim: if the page fitted, every control would be in
    // view anyway.
    QCOMPARE(window.screen()->geometry().size(), QSize(1366, 768));
    QTRY_VERIFY(window.pageScroller()->verticalScrollBar()->maximum() > 0);
    // Two rounds out of three questions, so that the move at the end of each round has a next
    // question to go to. The loop ends on question 3, and the step back leads to question 2.
    for (int question = 1; question <= 2; ++question) {
        QVERIFY2(inView(window, control(w, "dbeID")), qPrintable(QString::number(question)));
        QVERIFY(inView(window, control(w, "edtTimer")));
        choose(w, QStringLiteral("ア"));
        click(w, "Button1");
        QVERIFY(inView(window, control(w, "edtHantei")));
        QVERIFY(inView(window, control(w, "Button2")));
        // The header stays with the judgement.
        QVERIFY(inView(window, control(w, "edtTimer")));
        QVERIFY(inView(window, control(w, "edtSnow")));
        QVERIFY(inView(window, control(w, "Button3")));
        click(w, "Button2");
    }
    click(w, "Button3"); // back: the top again
    QVERIFY(inView(window, control(w, "dbeID")));
}

void TestStudyFlow::maximisedWindowKeepsThePages()
{
    TempDb t;
    WindowSession s(t, tokyo(2024, 5, 1, 9));
    TForm1 &window = *s.window;
    QVERIFY(window.maximumWidth() > 1366); // no fixed width left beside the window
    window.showMaximized();
    QTRY_VERIFY(window.width() > 1290);
    // The tabs span the window; a page of fixed places keeps its laid-out size, centred across the width.
    QCOMPARE(window.PageControl1()->width(), window.width());
    QWidget *content = window.pageScroller()->widget();
    // The page keeps this width however wide the window gets; the spare width goes to its sides.
    QCOMPARE(content->width(), 1262);
    const int left = content->mapTo(&window, QPoint(0, 0)).x();
    const int right = window.width() - (left + content->width());
    // The vertical scroll bar takes its width from the right side only, so the margins may differ
    // by that much, plus 8 pixels of slack. In a 1366 pixel window with a 14 pixel bar, 1352
    // remain for the page: 45 on the left, 59 on the right.
    QVERIFY2(qAbs(left - right) <= window.pageScroller()->verticalScrollBar()->width() + 8,
             qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
}

void TestStudyFlow::focusIsFramed()
{
    TempDb t;
    t.addQuestion(1);
    Study s(t, tokyo(2024, 5, 1, 9));
    TForm1 &window = *s.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList seen;
    for (int i = 0; i < 12; ++i) {
        QWidget *focus = window.focusWidget();
        QVERIFY(focus);
        seen << focus->objectName();
        // Looked up at each step and compared with the widget that has the focus now, so a frame
        // left behind on the previous control fails. The message lists the controls passed so far.
        auto *frame = window.findChild<QFocusFrame *>(QStringLiteral("focusFrame"));
        QVERIFY2(frame && frame->widget() == focus && frame->isVisible(), qPrintable(seen.join(u',')));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Shows that the Tab key really moved through the page; a focus that never left its first
    // control would pass the loop above.
    QVERIFY2(seen.contains(QStringLiteral("Button11")), qPrintable(seen.join(u',')));
}

void TestStudyFlow::exportOffersADatedNameAndSaysWhere()
{
    TempDb t;
    t.addQuestion(1);
    t.addAnswer(1, 0, QDate(2025, 1, 2));
    // The learner's documents folder, as the desktop names it, in the test's own folder.
    QTemporaryDir config;
    const QString documents = config.filePath(QStringLiteral("書類"));
    QVERIFY(QDir().mkpath(documents));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // On Linux Qt takes the documents folder from this file in the configuration folder, with the
    // path in double quotes.
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A failed check returns from the test at once, so the environment is put back by a guard and
    // not by a last line; later tests run in the same process.
    auto restore = qScopeGuard([&] {
        if (previous.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previous);
    });
    // Confirms the set-up itself, so that a wrong folder offered further down points to the dialog
    // and not to the environment.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    WindowSession s(t, tokyo(2025, 1, 2, 9));
    QWidget *w = s.w();
    s.window->PageControl1()->setCurrentWidget(control(w, "TabSheet4"));
    // A short hold, so that waiting for the line to disappear does not slow the test.
    s.window->statusLine()->setHoldTime(50);
    QString offered;
    QLocale dialogLocale;
    const QString path = t.folder() + QStringLiteral("/履歴.csv");
    onModal<QFileDialog>([&](QFileDialog *dialog) {
        offered = dialog->selectedFiles().value(0);
        dialogLocale = dialog->locale();
        // This is the object name of the name field in Qt's own file dialog; a native dialog would
        // have no such child.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    click(w, "Button30");
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("解答履歴_20250102.csv"));
    QCOMPARE(QFileInfo(offered).absolutePath(), documents);
    QCOMPARE(dialogLocale.language(), QLocale::Japanese);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(s.log.texts, QStringList()); // no box on success
    StatusLine *status = s.window->statusLine();
    QVERIFY(status->isVisible());
    QVERIFY2(status->text().contains(QDir::toNativeSeparators(path)), qPrintable(status->text()));
    QTRY_VERIFY(!status->isVisible()); // it fades away by itself

    // The same export again offers the name the learner chose; another export its dated name in the
    // folder used last.
    onModal<QFileDialog>([&](QFileDialog *dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    click(w, "Button30");
    // The dialog was cancelled this time, and the name offered is still the one from the export
    // that succeeded.
    QCOMPARE(QFileInfo(offered).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    s.window->PageControl1()->setCurrentWidget(control(w, "TabSheet10"));
    onModal<QFileDialog>([&](QFileDialog *dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    click(w, "btnPointCSV");
    // The other export has its own base name with the date from the clock, but starts in the
    // folder of the last save and no longer in the documents folder.
    QCOMPARE(QFileInfo(offered).absoluteFilePath(), QFileInfo(t.folder() + QStringLiteral("/ポイント_20250102.csv")).absoluteFilePath());
}

void TestStudyFlow::saveDialogListIsJapanese()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.filePath(QStringLiteral("a.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileSystemModel files;
    files.setRootPath(dir.path());
    JapaneseFileListModel list;
    list.setSourceModel(&files);
    // Goes from the file model's index to the list model's, so it reads what the dialog's list
    // would show. Column 0 is the name, 2 the type and 3 the time of change.
    auto shown = [&](const QString &name, int column) {
        return list.mapFromSource(files.index(dir.filePath(name), column)).data().toString();
    };
    // QFileSystemModel reads folders in the background, so the first look has to be retried until
    // the entries are there.
    QTRY_COMPARE(shown(QStringLiteral("sub"), 2), QStringLiteral("フォルダー"));
    QCOMPARE(shown(QStringLiteral("a.csv"), 2), QStringLiteral("CSV ファイル"));
    const QString date = shown(QStringLiteral("a.csv"), 3);
    // Only the form is checked, since the file was created just now and its time differs on each
    // run.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$")).match(date).hasMatch(),
             qPrintable(date));
    QCOMPARE(shown(QStringLiteral("a.csv"), 0), QStringLiteral("a.csv"));
}

void TestStudyFlow::helpLinkOpensTheManual()
{
    QTemporaryDir dir;
    QFile readme(dir.filePath(QStringLiteral("README.md")));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.close();
    FixedClock clock(tokyo(2024, 5, 1, 9));
    StudySession session(QString(), clock);
    HelpPage page(session);
    page.setProgramFolder(dir.path());
    QUrl opened;
    // The opener records the address instead of handing it to the desktop, so no other program
    // starts during the test.
    page.setOpener([&](const QUrl &url) {
        opened = url;
        return false;
    });
    // The canonical path is compared because the temporary folder may itself be reached through a
    // symbolic link.
    const QString manual = QFileInfo(readme.fileName()).canonicalFilePath();
    QCOMPARE(page.manual(), manual);
    QTest::mouseClick(control<QLabel>(&page, "Label112"), Qt::LeftButton);
    QCOMPARE(opened, QUrl::fromLocalFile(manual));
    const QString help = control<QTextBrowser>(&page, "txtHelp")->toPlainText();
    QVERIFY(help.contains(QStringLiteral("試験日…")));
    QVERIFY(help.contains(QStringLiteral("チェックをつける・はずすを切り替える")));
}

// Supplies main with a QApplication, as the tests need widgets. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestStudyFlow)
#include "test_studyflow.moc"
