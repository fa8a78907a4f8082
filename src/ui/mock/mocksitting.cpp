/*
 * Runs a mock paper while it is being sat. showSitting switches the page between sitting and
 * results and starts or stops the timer, whose ticks drive the countdown, the regular saving of
 * the time left and the end of the paper. showQuestion brings a place on screen and records it in
 * m_position, on which choosing, flagging and paging then act. Choices and flags go through the
 * session, and the widgets are set again from attempt() afterwards. Places count from 1, while
 * m_strip is indexed from 0.
 */
#include "ui/mock/mockexampage.h"

#include "ui_mockexampage.h"

#include "core/answer/marks.h"
#include "core/session/studysession.h"
#include "core/storage/database.h"
#include "core/study/answering.h"
#include "ui/widgets/answerkeys.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

// The paper being sat: the strip of its places, the question shown, the choice and the flag, the
// countdown and the keys.

namespace mirevo {

namespace {

// How often the countdown is stored while it runs, so that a crash loses little of it.
constexpr int kSaveEverySeconds = 30;

} // namespace

void MockExamPage::setUpSitting()
{
    ui->lblMockTime->setFont(uiFont(34, true));
    ui->lblMockTimeCaption->setFont(uiFont(20, true));
    ui->lblMockProgress->setFont(uiFont(20));
    ui->lblMockNumber->setFont(uiFont(26, true));
    ui->lblMockKeys->setFont(uiFont(16));
    ui->cbxMockAns->setFont(uiFont(27));
    // -1 selects nothing, so no answer seems to be given before a question is shown.
    ui->cbxMockAns->setCurrentIndex(-1);
    ui->cbxMockAns->setToolTip(QStringLiteral("解答を選択してください。\nキー：1～4、ア～エ、a・i・u・e"));
    ui->btnMockPrev->setToolTip(QStringLiteral("前の問題へ（←）"));
    ui->btnMockNext->setToolTip(QStringLiteral("次の問題へ（Enter または →）"));
    ui->questionLayout->setStretch(0, 3);
    ui->questionLayout->setStretch(1, 2);
}

// takeAt hands the layout item over but leaves its widget alive, so both are deleted here. The
// stretch at the end has no widget, and deleting null does nothing. m_strip is emptied first so
// that it never holds pointers to deleted buttons.
void MockExamPage::clearStrip()
{
    m_strip.clear();
    while (QLayoutItem *item = ui->stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Makes one button for each place of the current attempt and leaves the colours to updateStrip,
// which showQuestion calls. Any earlier strip goes first, so calling it twice does not double the
// buttons.
void MockExamPage::buildStrip()
{
    clearStrip();
    if (!attempt())
        return;
    for (int p = 1; p <= attempt()->size(); ++p) {
        auto *button = new QPushButton(QString::number(p), ui->pnlMockStrip);
        button->setObjectName(QStringLiteral("btnMockQ%1").arg(p));
        button->setFixedSize(44, 36);
        button->setFont(uiFont(17, true));
        // A click on the strip must not take the keyboard focus from the answer list, or the
        // answer keys would stop reaching it.
        button->setFocusPolicy(Qt::NoFocus);
        // p is captured by value, so each button keeps its own place after the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, p] { showQuestion(p); });
        ui->stripLayout->addWidget(button);
        m_strip << button;
    }
    ui->stripLayout->addStretch(1);
}

// Answered places are blue, unanswered white; a place kept for a second look shows its number in red
// with a ？; the place on screen has a thick frame.
void MockExamPage::updateStrip()
{
    if (!attempt())
        return;
    // Goes by the buttons, not by the attempt's size, so nothing is drawn while the strip has not
    // been built.
    for (int p = 1; p <= m_strip.size(); ++p) {
        const mock::AttemptQuestion &q = attempt()->question(p);
        QPushButton *button = m_strip[p - 1];
        button->setText(q.flagged ? QStringLiteral("%1？").arg(p) : QString::number(p));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3px solid %4; }")
                                  .arg(q.answered() ? kPassBandColour.name() : QStringLiteral("white"),
                                       q.flagged ? QStringLiteral("red") : QStringLiteral("black"))
                                  .arg(p == m_position ? 3 : 1)
                                  .arg(p == m_position ? QStringLiteral("navy") : QStringLiteral("gray")));
        button->setToolTip(q.answered() ? QStringLiteral("解答済み") : QStringLiteral("未解答"));
    }
    const QString paper = attempt()->exam().isEmpty() ? QString() : attempt()->exam() + QStringLiteral("　");
    // The answered count is derived: 80 places with 5 unanswered show 75. The exam's name comes
    // with its own trailing space, so a paper without one leaves no gap at the front.
    ui->lblMockProgress->setText(QStringLiteral("%1解答済み %2／%3問　見直し %4問")
                                     .arg(paper)
                                     .arg(attempt()->size() - attempt()->unanswered())
                                     .arg(attempt()->size())
                                     .arg(std::count_if(attempt()->questions().begin(), attempt()->questions().end(),
                                                        [](const mock::AttemptQuestion &q) { return q.flagged; })));
}

// Entering a sitting starts the timer but builds no strip and shows no question; buildStrip and
// showQuestion do that. Leaving it deletes the strip's buttons, so m_strip is empty until the next
// paper.
void MockExamPage::showSitting(bool sitting)
{
    ui->stkMock->setCurrentWidget(sitting ? ui->pageMockSitting : ui->pageMockResults);
    ui->btnMockStart->setEnabled(!sitting && m_session.database());
    // While a paper runs, the progress line names it.
    ui->lblMockPaper->setVisible(!sitting);
    ui->cbxMockPaper->setVisible(!sitting);
    ui->cbxMockPaper->setEnabled(m_session.database());
    ui->btnMockFinish->setEnabled(sitting);
    ui->lblMockTime->setVisible(sitting);
    ui->lblMockTimeCaption->setVisible(sitting);
    ui->lblMockProgress->setVisible(sitting);
    if (sitting) {
        m_timer->start();
    } else {
        m_timer->stop();
        clearStrip();
    }
}

void MockExamPage::showCountdown()
{
    if (!attempt())
        return;
    const int left = attempt()->timeLeft();
    ui->lblMockTime->setText(mock::countdownText(left));
    // The warning colour already applies at exactly kWarningSeconds.
    setColour(ui->lblMockTime, QPalette::WindowText, left <= mock::kWarningSeconds ? kMockLastMinutesColour : QColor(Qt::black));
}

// The order matters: the display is refreshed first, so the last value is seen before the paper
// ends, and a suspended paper returns before anything is stored.
void MockExamPage::tick()
{
    if (!attempt())
        return;
    showCountdown();
    if (attempt()->timeUp()) {
        // Nothing below may run for a paper that has just been finished, hence the return right
        // after.
        finish(true);
        return;
    }
    if (attempt()->isSuspended())
        return;
    const int left = attempt()->timeLeft();
    // A negative m_savedLeft means nothing is stored yet, so the first tick stores at once. After
    // that the time left has to drop by 30: stored at 5400, the next store comes at 5370.
    if (m_savedLeft < 0 || m_savedLeft - left >= kSaveEverySeconds) {
        // Noted before the attempt to store, so after a failure the next try waits another 30
        // seconds instead of coming with each tick.
        m_savedLeft = left;
        // A failed store loses only the seconds since the last one: the next choice stores them again.
        try {
            m_session.saveMockTimeLeft();
        } catch (const DbError &) {
        }
    }
}

// Places outside the paper are ignored, which lets the previous and next handlers pass m_position
// - 1 or + 1 unchecked: from place 1, going back asks for 0 and nothing happens.
void MockExamPage::showQuestion(int position)
{
    if (!attempt() || position < 1 || position > attempt()->size())
        return;
    m_position = position;
    const mock::AttemptQuestion &q = attempt()->question(position);
    // A past exam with questions set aside: the place on the paper and the exam's own number differ.
    ui->lblMockNumber->setText(q.number && q.number != position ? QStringLiteral("問%1（本番の問%2）").arg(position).arg(q.number)
                                                                : QStringLiteral("問%1").arg(position));
    ui->edtMockID->setText(QString::number(q.id));
    // indexOf gives -1 for a choice that is not among the letters, which clears the list. The
    // list's entries must stand in the order of kLetters.
    ui->cbxMockAns->setCurrentIndex(int(kLetters.indexOf(q.chosen)));
    ui->chkMockFlag->setChecked(q.flagged);
    ui->btnMockPrev->setEnabled(position > 1);
    ui->btnMockNext->setEnabled(position < attempt()->size());
    // Emptied before loading, so that the previous question's text cannot stand under the new
    // number when nothing can be read.
    ui->dbmMockQuest->clear();
    ui->dbmMockAnswer->clear();
    ui->dbiMockQuestFig->clear();
    if (Database *db = m_session.database()) {
        guarded(this, [&] {
            if (const auto texts = study::loadTexts(*db, q.id)) {
                ui->dbmMockQuest->setPlainText(texts->question);
                ui->dbmMockAnswer->setPlainText(texts->choices);
            }
            ui->dbiMockQuestFig->setImageData(study::loadFigures(*db, q.id).question);
        });
    }
    ui->dbiMockQuestFig->setVisible(ui->dbiMockQuestFig->hasImage());
    updateStrip();
    // A hidden page does not ask for the focus, which it would otherwise take as soon as it is
    // shown.
    if (isVisible())
        ui->cbxMockAns->setFocus(Qt::OtherFocusReason);
}

// letter is an index into kLetters, starting at 0. Both the keys and the range check rely on that.
void MockExamPage::choose(int letter)
{
    if (!attempt() || letter < 0 || letter >= kLetters.size())
        return;
    // Fixed before storing, so the reading back below concerns the same place whatever happens to
    // m_position in between.
    const int position = m_position;
    const bool stored = guarded(this, [&] { m_session.chooseOnPaper(position, kLetters[letter]); },
                                QStringLiteral("解答は保存されていません。"));
    // What the list shows is always what is stored.
    ui->cbxMockAns->setCurrentIndex(int(kLetters.indexOf(attempt()->question(position).chosen)));
    if (stored)
        updateStrip();
}

void MockExamPage::flagChanged(bool flagged)
{
    if (!attempt())
        return;
    guarded(this, [&] { m_session.flagOnPaper(m_position, flagged); }, QStringLiteral("見直しの印は保存されていません。"));
    // The box follows the attempt, not the argument, so it does not go on showing a mark the
    // attempt does not hold.
    ui->chkMockFlag->setChecked(attempt()->question(m_position).flagged);
    updateStrip();
}

void MockExamPage::btnMockPrevClick()
{
    showQuestion(m_position - 1);
}

void MockExamPage::btnMockNextClick()
{
    showQuestion(m_position + 1);
}

// Returning true consumes the key; false lets the watched widget handle it as usual. Without a
// running paper the keys are left to the base class.
bool MockExamPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !attempt())
        return QWidget::eventFilter(watched, event);
    const AnswerKey key = answerKey(watched, static_cast<const QKeyEvent *>(event));
    switch (key.kind) {
    case AnswerKey::Kind::Letter:
        choose(key.letter);
        return true;
    case AnswerKey::Kind::Enter:
        // A held Enter does not page on. Its repeats are passed to the widget, unlike those of the
        // next and previous keys, which are swallowed.
        if (key.repeat)
            return false;
        btnMockNextClick();
        return true;
    case AnswerKey::Kind::Next:
        // Repeats of a held key move nothing but are still consumed, so the watched widget does
        // not act on them itself.
        if (!key.repeat)
            btnMockNextClick();
        return true;
    case AnswerKey::Kind::Previous:
        if (!key.repeat)
            btnMockPrevClick();
        return true;
    // These have no use while a paper runs and go on to the widget through the final false.
    case AnswerKey::Kind::Check:
    case AnswerKey::Kind::None:
        break;
    }
    return false;
}

QPushButton *MockExamPage::stripButton(int position) const
{
    // value() returns a null pointer outside the list, so position 0 or one past the end gives
    // null; callers have to allow for it.
    return m_strip.value(position - 1);
}

} // namespace mirevo
