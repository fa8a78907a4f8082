#include "ui/study/studypage.h"

#include "ui_studypage.h"

#include "ui/study/studynotes.h"

#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/memory/slowanswer.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"
#include "core/answer/marks.h"
#include "ui/study/questionbinding.h"
#include "ui/study/studystyle.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/pagescroll.h"
#include "ui/widgets/answerkeys.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/readonlyguard.h"

#include <QIntValidator>
#include <QShortcut>
#include <QTimer>

namespace mirevo {

namespace list = selection::list;

StudyPage::StudyPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::StudyPage>()), m_session(session),
      m_selection(session.qryQuestSelect()), m_clock(session.clock()), m_stopwatch(session.clock())
{
    ui->setupUi(this);
    styleStudyForm(*ui);

    // At the end of a set nothing is left to press: the page itself keeps the keyboard then.
    setFocusPolicy(Qt::ClickFocus);
    watchAnswerKeys(this, this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &StudyPage::Timer1Timer);

    // The fields follow the selection's current row.
    m_binding = new QuestionBinding(*ui, m_selection, this);
    m_notes = new StudyNotes(session, *ui, this);
    connect(m_notes, &StudyNotes::editWanted, this, &StudyPage::editWanted);
    // The counter is the cursor's row, wherever the cursor was moved from (a list, an undo, a merge).
    connect(&m_selection, &Dataset::currentChanged, this, &StudyPage::showPosition);
    connect(&m_selection, &Dataset::resetDone, this, &StudyPage::resetCounters);
    connect(&session, &StudySession::changed, this, &StudyPage::sessionChanged);
    connect(ui->Button1, &QPushButton::clicked, this, &StudyPage::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &StudyPage::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &StudyPage::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &StudyPage::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &StudyPage::Button5Click);
    connect(ui->btnNextQuestion, &QPushButton::clicked, this, &StudyPage::btnNextQuestionClick);
    connect(ui->btnAnswerAgain, &QPushButton::clicked, this, &StudyPage::btnAnswerAgainClick);
    // The position box takes a position: a number and Enter go there (see studyKey), anything else is
    // put back when it is left.
    ui->edtSnow->setValidator(new QIntValidator(0, 999999, ui->edtSnow));
    connect(ui->edtSnow, &QLineEdit::editingFinished, this, &StudyPage::showPosition);
    connect(ui->Button11, &QPushButton::clicked, this, &StudyPage::Button11Click);
    connect(ui->btnUndoAnswer, &QPushButton::clicked, this, &StudyPage::btnUndoAnswerClick);
    auto *undo = new QShortcut(QKeySequence::Undo, this, this, &StudyPage::btnUndoAnswerClick,
                               Qt::WidgetWithChildrenShortcut);
    undo->setObjectName(QStringLiteral("scUndoAnswer"));
    ui->btnUndoAnswer->setEnabled(false);
    connect(ui->Button12, &QPushButton::clicked, this, &StudyPage::Button12Click);
    connect(ui->btnRetryWrong, &QPushButton::clicked, this, &StudyPage::btnRetryWrongClick);

    m_figureHeight = ui->dbiQuest_fig->height();
    for (QWidget *below : ui->pnlQuest->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (below != ui->dbmQuest_state && below != ui->dbiQuest_fig)
            m_belowFigure.insert(below, below->geometry());

    clearAnswerPanel(true);
}

StudyPage::~StudyPage() = default;

void StudyPage::sessionChanged(const SessionChange &change)
{
    ui->btnUndoAnswer->setEnabled(m_session.canUndo());
    switch (change.kind) {
    case SessionChange::Kind::Opened:
        resetCounters();
        clearAnswerPanel(true);
        break;
    case SessionChange::Kind::SelectionApplied:
        m_oneQuestion = change.oneQuestion;
        studyPanelReset();
        // One question picked from a list: there is no next one to go to.
        if (change.oneQuestion)
            clearAnswerPanel(false);
        if (!hasQuestion())
            messages::info(this, QStringLiteral("条件に合う問題はありません"));
        break;
    case SessionChange::Kind::HistoryMerged:
        // The set was read again with the merged marks: it starts over.
        studyPanelReset();
        break;
    case SessionChange::Kind::AnswerUndone:
        showUndone(change.row, change.oneQuestion);
        break;
    case SessionChange::Kind::QuestionMarked:
        // The question shown, marked or not: the selection's row holds the stored mark now.
        if (hasQuestion() && m_selection.field(list::kId).toLongLong() == change.question)
            ui->dbeCheck->setText(change.checked ? kChecked : QString());
        break;
    default:
        break;
    }
}

void StudyPage::btnUndoAnswerClick()
{
    if (!m_session.canUndo())
        return;
    guarded(this, [this] { m_session.undoLastAnswer(); }, QStringLiteral("解答は取り消されていません。"));
}

void StudyPage::showUndone(int row, bool alone)
{
    // The session put the selection on the undone question: in the set, or alone in a new one.
    if (row < 0)
        return;
    if (m_selection.position() != row)
        m_selection.moveTo(row);
    if (alone)
        m_oneQuestion = true;
    clearAnswerPanel(m_selection.recordCount() > 1);
    showPosition();
    startStopwatch();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::Button1Click()
{
    // With an empty set there is nothing to answer.
    if (!hasQuestion())
        return;
    const QString chosen = ui->cbxAns->currentText();
    if (chosen.isEmpty()) {
        messages::info(this, QStringLiteral("解答が選択されていません"));
        return;
    }
    // The correct letter comes with the question's texts: when they could not be read, an answer
    // would be judged against nothing and stored as wrong. Try again; on failure the error was shown.
    if (!m_binding->contentShown()) {
        m_binding->showContent();
        if (!m_binding->contentShown())
            return;
    }
    const QString notSaved = QStringLiteral("解答は保存されていません。");
    if (!canStore(this, m_session, notSaved))
        return;
    // Bring the display up to this moment before stopping: an answer that comes before the first tick
    // of a new question would otherwise show, and store, the previous question's time.
    if (m_timer->isActive())
        Timer1Timer();
    const bool wasRunning = m_stopwatch.isRunning();
    stopStopwatch();

    const study::Judgement judgement = study::judge(chosen, ui->dbeCorrect->text());
    // Stored first, shown after: an answer that could not be stored never shows its judgement, and the
    // question stays answerable with the letter still chosen, so the learner can try again.
    qint64 answerId = 0;
    int answerSeconds = 0;
    study::RecordedAnswer recorded;
    const bool stored = guarded(
        this,
        [&] {
            study::Answer answer = study::Answer::forCurrentRow(m_selection);
            answerId = answer.id;
            answer.chosen = chosen;
            answer.judgement = judgement;
            // The answer time is what the learner saw on the stopwatch.
            answer.seconds = m_stopwatch.seconds();
            answer.at = m_clock.now();
            answerSeconds = answer.seconds;
            recorded = m_session.recordAnswer(answer);
        },
        notSaved);
    if (!stored) {
        if (wasRunning) {
            m_stopwatch.resume();
            m_timer->start();
        }
        return;
    }

    showJudgement(judgement.right);
    if (recorded.memoryAfter.due.isValid())
        ui->lblNextReview->setText(
            QStringLiteral("次回の復習 %1").arg(recorded.memoryAfter.due.toString(QStringLiteral("yyyy/MM/dd"))));
    // Enter (on "次問題") now goes on; the disabled list and button cannot keep the keyboard.
    if (ui->Button2->isEnabled())
        ui->Button2->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    scrollToJudgement();
    if (!m_oneQuestion && position() >= m_selection.recordCount())
        showSetSummary();
}

void StudyPage::showJudgement(bool right)
{
    const study::Judgement judgement{right};
    setTextColour(ui->dbmExplain_state, kStudyText);
    setTextColour(ui->dbmPoint, kStudyNavy);
    ui->dbiExpain_fig->setVisible(true);
    ui->Button1->setEnabled(false);
    ui->cbxAns->setEnabled(false);
    setTextColour(ui->dbeCorrect, kStudyText);
    ui->edtHantei->setText(judgement.mark());
    setTextColour(ui->edtHantei, judgement.right ? kStudyBlue : kStudyRed);
}

bool StudyPage::showGivenAnswer()
{
    const std::optional<study::SetAnswers::Given> given
        = hasQuestion() ? m_session.setAnswers().answerTo(m_selection.field(list::kId).toLongLong()) : std::nullopt;
    ui->btnAnswerAgain->setVisible(given.has_value());
    if (!given) {
        startStopwatch();
        return false;
    }
    stopStopwatch();
    ui->edtTimer->setText(timetext::storeTime(given->seconds % 86400)); // the answer's own time
    setTextColour(ui->edtTimer, isSlowAnswer(given->seconds) ? kSlowAnswerColour : kStudyGreen);
    ui->cbxAns->setCurrentIndex(int(kLetters.indexOf(given->chosen)));
    showJudgement(given->right);
    return true;
}

void StudyPage::btnAnswerAgainClick()
{
    if (!hasQuestion())
        return;
    clearAnswerPanel(ui->Button2->isEnabled());
    startStopwatch();
    focusAnswerList();
}

void StudyPage::setCheck(bool checked)
{
    if (!hasQuestion())
        return;
    const QString notSaved = QStringLiteral("チェックは保存されていません。");
    if (!canStore(this, m_session, notSaved))
        return;
    const qint64 id = m_selection.field(list::kId).toLongLong();
    guarded(this, [&] { m_session.setCheckMark(id, checked); }, notSaved);
}

void StudyPage::Button11Click()
{
    setCheck(true);
}

void StudyPage::Button12Click()
{
    setCheck(false);
}

void StudyPage::btnRetryWrongClick()
{
    if (m_session.setAnswers().summary().wrong() == 0)
        return;
    if (!guarded(this, [&] { m_session.retryWrong(); }))
        return;
    // Still on this page: the first of them is timed from now, ready for the keyboard.
    startStopwatch();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::showSetSummary()
{
    const study::SetAnswers::Summary s = m_session.setAnswers().summary();
    ui->lblSummaryAnswered->setText(QStringLiteral("解答 %1 問").arg(s.answered));
    ui->lblSummaryRight->setText(QStringLiteral("正解 %1").arg(s.right));
    ui->lblSummaryWrong->setText(QStringLiteral("不正解 %1").arg(s.wrong()));
    ui->lblSummaryTime->setText(QStringLiteral("解答時間 %1").arg(timetext::storeTime(s.seconds % 86400)));
    ui->btnRetryWrong->setEnabled(s.wrong() > 0);
    // Below the question, its figure and its choices: it covers nothing the learner is reading.
    ui->pnlSetSummary->setVisible(true);
    // Once the panel is laid out, which would otherwise bring the page back to its top.
    QTimer::singleShot(0, this, [this] {
        if (ui->pnlSetSummary->isVisible())
            keepInView(this, ui->edtHantei, ui->pnlSetSummary);
    });
    // Nothing comes after the last question: Enter goes on to the wrong ones when there are some.
    ui->Button2->setEnabled(false);
    if (ui->btnRetryWrong->isEnabled())
        ui->btnRetryWrong->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

int StudyPage::position() const
{
    return m_selection.position() + 1;
}

bool StudyPage::hasQuestion() const
{
    return m_binding->hasQuestion();
}

} // namespace mirevo
