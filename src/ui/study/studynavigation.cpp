#include "ui/study/studypage.h"

#include "ui_studypage.h"

#include "core/answer/marks.h"
#include "core/session/studysession.h"
#include "core/storage/dataset.h"
#include "ui/study/studystyle.h"
#include "ui/widgets/answerkeys.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/pagescroll.h"
#include "ui/widgets/pagescroller.h"

#include <algorithm>

#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>

// Moving through the set, the study keys, the stopwatch and the counters of the study page.

namespace mirevo {

void StudyPage::showNoQuestion()
{
    stopStopwatch();
    ui->edtTimer->setText(QStringLiteral("00:00:00"));
    ui->Button1->setEnabled(false);
    ui->cbxAns->setEnabled(false);
    ui->cbxAns->setCurrentIndex(-1);
    ui->Button2->setEnabled(false);
    ui->pnlSetSummary->setVisible(false);
}

void StudyPage::scrollToQuestionTop()
{
    scrollToPageTop(this);
}

void StudyPage::scrollToJudgement()
{
    // 次問題 lies below the judgement: both in view, the judgement first when they cannot be; and above
    // them the question's first line, for which the figure made room.
    keepInView(this, ui->edtHantei, ui->Button2);
    keepInView(this, ui->dbmQuest_state, ui->dbeCorrect);
}

namespace {
constexpr int kLeastFigure = 120;
} // namespace

void StudyPage::fitFigureToView()
{
    QScrollArea *area = contentScrollerOf(this);
    if (!area || !area->widget())
        return;
    const int top = ui->pnlQuest->mapTo(area->widget(), QPoint(0, 0)).y();
    const int needed = top + m_belowFigure.value(ui->Button2).bottom() + 1 + 4; // keepInView's margin
    const int cut = std::clamp(needed - area->viewport()->height(), 0, m_figureHeight - kLeastFigure);
    ui->dbiQuest_fig->resize(ui->dbiQuest_fig->width(), m_figureHeight - cut);
    for (auto it = m_belowFigure.cbegin(); it != m_belowFigure.cend(); ++it)
        it.key()->move(it.value().topLeft() - QPoint(0, cut));
}

void StudyPage::showEvent(QShowEvent *event)
{
    QWidget *view = nullptr;
    if (QScrollArea *area = contentScrollerOf(this))
        view = area->viewport();
    if (view != m_watchedView) {
        if (m_watchedView)
            m_watchedView->removeEventFilter(this);
        m_watchedView = view;
        if (view)
            view->installEventFilter(this);
    }
    fitFigureToView();
    QWidget::showEvent(event);
}

void StudyPage::Button2Click()
{
    const bool moved = m_selection.next();
    startStopwatch();
    if (!moved) {
        // The end of the set: the last question stays as it is, and nothing more can be answered.
        stopStopwatch();
        ui->Button1->setEnabled(false);
        ui->Button2->setEnabled(false);
        setFocus(Qt::OtherFocusReason);
        if (hasQuestion() && !m_oneQuestion && !m_session.setAnswers().isEmpty())
            showSetSummary();
        return;
    }
    clearAnswerPanel(true);
    showGivenAnswer();
    showPosition();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::Button3Click()
{
    if (!hasQuestion())
        return;
    clearAnswerPanel(true);
    m_selection.prior();
    showGivenAnswer();
    showPosition();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::Button4Click()
{
    if (!hasQuestion())
        return;
    clearAnswerPanel(true);
    m_selection.first();
    showGivenAnswer();
    showPosition();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::Button5Click()
{
    if (!hasQuestion())
        return;
    clearAnswerPanel(false);
    m_selection.last();
    showGivenAnswer();
    showPosition();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::btnNextQuestionClick()
{
    if (!hasQuestion() || position() >= m_selection.recordCount())
        return;
    goToPosition(position() + 1);
}

void StudyPage::goToPosition(int wanted)
{
    if (!hasQuestion() || wanted < 1 || wanted > m_selection.recordCount()) {
        showPosition();
        return;
    }
    clearAnswerPanel(wanted < m_selection.recordCount());
    m_selection.moveTo(wanted - 1);
    showGivenAnswer();
    showPosition();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::focusAnswerList()
{
    if (ui->cbxAns->isEnabled())
        ui->cbxAns->setFocus(Qt::OtherFocusReason);
    else if (ui->Button2->isEnabled())
        ui->Button2->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

bool StudyPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedView && event->type() == QEvent::Resize)
        fitFigureToView();
    if (event->type() == QEvent::KeyPress && studyKey(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool StudyPage::studyKey(QObject *watched, const QEvent *event)
{
    // The position box takes its digits itself, and Enter goes to the position typed: never an answer
    // (a line edit would pass Enter on to the page).
    if (watched == ui->edtSnow) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        goToPosition(ui->edtSnow->text().toInt());
        return true;
    }
    const AnswerKey key = answerKey(watched, static_cast<const QKeyEvent *>(event));
    switch (key.kind) {
    case AnswerKey::Kind::Check:
        // C puts the check mark on or takes it off.
        if (!key.repeat)
            setCheck(ui->dbeCheck->text() != kChecked);
        return true;
    case AnswerKey::Kind::Letter:
        if (ui->cbxAns->isEnabled())
            ui->cbxAns->setCurrentIndex(key.letter);
        return true; // once answered, the choice stays as it was judged
    case AnswerKey::Kind::Enter:
        // A held key answers once and does not run on through the set.
        if (key.repeat)
            return true;
        if (ui->Button1->isEnabled())
            Button1Click();
        else if (ui->Button2->isEnabled())
            Button2Click();
        return true;
    case AnswerKey::Kind::Next:
        // On to the next question, answered or not; at the set's end → is the answer list's own.
        if (!hasQuestion() || position() >= m_selection.recordCount())
            return false;
        if (!key.repeat)
            btnNextQuestionClick();
        return true;
    case AnswerKey::Kind::Previous:
        Button3Click();
        return true;
    case AnswerKey::Kind::None:
        break;
    }
    return false;
}

void StudyPage::PageControl1Change()
{
    if (ui->Button1->isEnabled())
        startStopwatch();
}

void StudyPage::Timer1Timer()
{
    m_stopwatch.tick();
    ui->edtTimer->setText(m_stopwatch.display());
    if (m_stopwatch.isSlow())
        setTextColour(ui->edtTimer, kSlowAnswerColour);
}

void StudyPage::startStopwatch()
{
    m_stopwatch.start();
    setTextColour(ui->edtTimer, kStudyGreen);
    m_timer->start();
}

void StudyPage::stopStopwatch()
{
    m_stopwatch.stop();
    m_timer->stop();
}

void StudyPage::studyPanelReset()
{
    clearAnswerPanel(true);
    resetCounters();
}

void StudyPage::resetCounters()
{
    ui->edtSall->setText(QString::number(m_selection.recordCount()));
    showPosition();
}

void StudyPage::showPosition()
{
    ui->edtSnow->setText(QString::number(position()));
}

void StudyPage::clearAnswerPanel(bool nextEnabled)
{
    ui->pnlSetSummary->setVisible(false);
    ui->btnAnswerAgain->setVisible(false);
    hideText(ui->dbmExplain_state);
    hideText(ui->dbmPoint);
    ui->dbiExpain_fig->setVisible(false);
    ui->Button1->setEnabled(true);
    ui->cbxAns->setEnabled(true);
    ui->cbxAns->setCurrentIndex(-1);
    hideText(ui->dbeCorrect);
    ui->edtHantei->clear();
    ui->lblNextReview->clear();
    ui->Button2->setEnabled(nextEnabled);
    if (!hasQuestion())
        showNoQuestion();
}

} // namespace mirevo
