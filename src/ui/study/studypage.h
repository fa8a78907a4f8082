#pragma once

#include "core/study/stopwatch.h"

#include <QHash>
#include <QRect>
#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class StudyPage;
}

namespace mirevo {

class Clock;
class QueryDataset;
class QuestionBinding;
class StudyNotes;
class StudySession;
struct SessionChange;

// "問題と解答": the current question of the selection with its figures, the answer list and the
// judgement, the explanation and key point revealed after answering, the check mark, the position
// counter, the answer stopwatch and the navigation through the set. Answering and the set's end are in
// studypage.cpp; moving through the set, the keys and the stopwatch in studynavigation.cpp; the fields'
// binding in questionbinding.*; the form's look in studystyle.*.
class StudyPage : public QWidget
{
    Q_OBJECT

public:
    explicit StudyPage(StudySession &session, QWidget *parent = nullptr);
    ~StudyPage() override;

    Ui::StudyPage *form() const { return ui.get(); }
    const AnswerStopwatch &stopwatch() const { return m_stopwatch; }
    // The counter: the selection's current row, from 1 (0 with an empty set).
    int position() const;

    // Answer, check on, check off.
    void Button1Click();
    void Button11Click();
    void Button12Click();
    // "直前の解答を取り消す" (Ctrl+Z): the newest answer of this run taken back, its question shown again
    // unanswered with the stopwatch started, ready for the right answer.
    void btnUndoAnswerClick();
    // "間違えた問題をもう一度": the set's questions answered wrong become the new set.
    void btnRetryWrongClick();
    // Next, previous, first, last.
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // "もう一度解答する": the question answered in this set is answerable again, timed from now.
    void btnAnswerAgainClick();
    // 次の問題 (and →): on to the next question of the set, answered or not.
    void btnNextQuestionClick();
    // The question at a 1-based position of the set; any other number changes nothing.
    void goToPosition(int position);
    // Any page change of the window: a question that can still be answered is timed from now.
    void PageControl1Change();

    // For a new set (a selection or a jump): the answer panel cleared, the counter on the first of
    // the set. The stopwatch is left alone; the next page change starts it.
    void studyPanelReset();
    // The counter on the first question of the set, and the set's size.
    void resetCounters();
    // Puts the keyboard on the answer list (when it can still be used): where the learner starts each
    // question, never on "チェックをつける".
    void focusAnswerList();
    // Makes the question shown answerable again: explanation, key point and correct letter unreadable,
    // figure hidden, no letter chosen, no judgement. nextEnabled: whether "次問題" stays usable.
    void clearAnswerPanel(bool nextEnabled = true);

    // The source line, the memo and the way to the editor (studynotes.h).
    StudyNotes *notes() const { return m_notes; }

signals:
    // "この問題を編集…" (Ctrl+E): the learner wants to edit this question.
    void editWanted(qint64 id);

public slots:
    // The stopwatch's tick (every 100 ms while it runs).
    void Timer1Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sessionChanged(const SessionChange &change);
    // Back on a question whose answer was taken back: in the set when it is there, else alone.
    void showUndone(int row, bool alone);
    void setCheck(bool checked);
    // The study keys, wherever the focus is on the page: 1-4, ア-エ or a/i/u/e choose, Enter answers and
    // then goes next, → goes next after answering, ← goes back. Returns whether the key was used.
    bool studyKey(QObject *watched, const QEvent *event);
    void startStopwatch();
    void stopStopwatch();
    void showPosition();
    bool hasQuestion() const;
    // The page with no question to answer: nothing to choose, answer or go on to, no stopwatch.
    void showNoQuestion();
    // The end of a set: what this set's answers came to.
    void showSetSummary();
    // The page's parts kept in view on a screen shorter than the page: the question's top after a move,
    // the judgement and "次問題" after an answer.
    void scrollToQuestionTop();
    // A question answered in this set shows, when returned to, the answer given, its judgement and the
    // explanation; returns whether it was one. Else it is answerable, timed from now.
    bool showGivenAnswer();
    // The judgement and the explanation of an answered question; nothing more can be chosen.
    void showJudgement(bool right);
    void scrollToJudgement();
    // On a view shorter than the question's column, the question's figure gives up height (down to
    // kLeastFigure) so that the question's first line, the judgement, the correct letter and 次問題 fit in
    // the view together; everything below the figure moves up with it.
    void fitFigureToView();

    std::unique_ptr<Ui::StudyPage> ui;
    StudySession &m_session;
    QueryDataset &m_selection;
    const Clock &m_clock;
    AnswerStopwatch m_stopwatch;
    QTimer *m_timer;
    QuestionBinding *m_binding;
    StudyNotes *m_notes;
    bool m_oneQuestion = false; // the set is one question picked from a list
    int m_figureHeight = 0;            // the figure's full height, on a view tall enough
    QHash<QWidget *, QRect> m_belowFigure; // the places of the controls below it then
    QWidget *m_watchedView = nullptr;  // the scroll area's viewport, whose height the figure follows
};

} // namespace mirevo
