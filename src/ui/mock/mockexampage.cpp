/*
 * Runs a mock exam from choosing a paper to showing its score. The session owns the paper; this
 * page asks for it through attempt() each time and keeps the last result, the timer and the
 * seconds last stored. load() restores either a running paper or the latest result,
 * btnMockStartClick begins a paper and finish() scores it. Showing and hiding the page resume and
 * suspend the paper, so its time runs while the learner can see it.
 */
#include "ui/mock/mockexampage.h"

#include "ui_mockexampage.h"

#include "core/bank/examlist.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/stats/forecast.h"
#include "core/storage/clock.h"
#include "ui/widgets/answerkeys.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/readonlyguard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// The mock exam page: loading, starting and scoring a paper. The paper being sat is in mocksitting.cpp,
// the results of the scored papers in mockresults.cpp.

namespace mirevo {

namespace {

// No is the default button, so pressing Enter by reflex does not score the paper. Any reply but
// Yes counts as a refusal.
bool askBox(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("採点の確認"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

MockExamPage::MockExamPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MockExamPage>()), m_session(session), m_confirm(askBox)
{
    ui->setupUi(this);
    setUpSitting();
    setUpResults();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrMock"));
    // Four ticks a second keep the shown time close to the real one; a one-second timer could
    // visibly skip a second.
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &MockExamPage::tick);

    connect(ui->btnMockStart, &QPushButton::clicked, this, &MockExamPage::btnMockStartClick);
    connect(ui->btnMockFinish, &QPushButton::clicked, this, &MockExamPage::btnMockFinishClick);
    connect(ui->btnMockPrev, &QPushButton::clicked, this, &MockExamPage::btnMockPrevClick);
    connect(ui->btnMockNext, &QPushButton::clicked, this, &MockExamPage::btnMockNextClick);
    connect(ui->btnMockSelectWrong, &QPushButton::clicked, this, &MockExamPage::btnMockSelectWrongClick);
    // activated, like clicked on the check box below, is emitted for the learner's action and not
    // when code sets the value. Filling these controls for another question is therefore not
    // mistaken for an answer or a flag.
    connect(ui->cbxMockAns, &QComboBox::activated, this, &MockExamPage::choose);
    connect(ui->chkMockFlag, &QCheckBox::clicked, this, &MockExamPage::flagChanged);
    connect(ui->tblMockReview, &QTableWidget::currentCellChanged, this, [this](int row) { showReviewed(row); });

    // The study page's keys, wherever the focus is on the paper.
    watchAnswerKeys(ui->pageMockSitting, this);

    connect(&m_session, &StudySession::changed, this, &MockExamPage::sessionChanged);
    showSitting(false);
    // Loading comes last because it fills the widgets prepared above and may put a running paper
    // on screen.
    load();
}

MockExamPage::~MockExamPage() = default;

const mock::MockAttempt *MockExamPage::attempt() const
{
    return m_session.mockPaper();
}

void MockExamPage::sessionChanged(const SessionChange &change)
{
    // Another computer's history or a paper scored elsewhere changes the list of attempts only through
    // this page; a new start reads everything.
    if (change.kind == SessionChange::Kind::Opened)
        load();
    // A question stored, deleted or set aside changes what a past paper holds.
    else if (change.kind == SessionChange::Kind::QuestionsEdited)
        fillPapers();
}

void MockExamPage::fillPapers()
{
    QList<ExamEntry> papers;
    if (Database *db = m_session.database())
        guarded(this, [&] { papers = mock::pastPapers(*db); });
    // The learner's choice stays while the list is read again.
    const QString chosen = ui->cbxMockPaper->currentData().toString();
    ui->cbxMockPaper->clear();
    ui->cbxMockPaper->addItem(QStringLiteral("出題傾向に合わせて%1問").arg(mock::kPaperQuestions), QString());
    for (const ExamEntry &paper : papers)
        ui->cbxMockPaper->addItem(paper.label(), paper.name);
    // The drawn paper is the first item and carries an empty name. If the earlier choice is no
    // longer listed, findData gives -1 and max() turns that into 0, the drawn paper.
    ui->cbxMockPaper->setCurrentIndex(std::max(0, ui->cbxMockPaper->findData(chosen)));
}

void MockExamPage::load()
{
    m_result.reset();
    Database *db = m_session.database();
    if (!db) {
        showSitting(false);
        return;
    }
    fillPapers();
    guarded(this, [&] {
        // A stored result is read just when no paper is running, as the sitting screen takes
        // precedence. The last entry of the list is the one shown.
        if (!attempt()) {
            const QList<mock::AttemptScore> all = mock::scoredAttempts(*db);
            if (!all.isEmpty())
                m_result = mock::loadResult(*db, all.last().attempt);
        }
    });
    if (attempt()) {
        buildStrip();
        showSitting(true);
        showQuestion(attempt()->resumePosition()); // where the learner stood
        // A paper restored behind another page stays suspended here; showEvent resumes it when the
        // learner comes to it.
        if (isVisible())
            m_session.resumeMockPaper();
        showCountdown();
    } else {
        showSitting(false);
    }
    showAttempts();
    if (m_result)
        showResult(*m_result);
}

void MockExamPage::btnMockStartClick()
{
    // A running paper blocks a second start, so it cannot be replaced by pressing the button
    // again.
    if (!m_session.isOpen() || attempt())
        return;
    if (!canStore(this, m_session, QStringLiteral("模擬試験を始められません。")))
        return;
    const QString exam = ui->cbxMockPaper->currentData().toString();
    const bool started = guarded(this, [&] {
        if (exam.isEmpty())
            m_session.startMockPaper();
        else
            m_session.startPastPaper(exam);
    });
    if (!started)
        return;
    // The starting time is the first reference for the ticks, which compare against the seconds
    // last stored.
    m_savedLeft = attempt()->timeLeft();
    buildStrip();
    showSitting(true);
    showQuestion(1);
    showCountdown();
}

void MockExamPage::btnMockFinishClick()
{
    if (!attempt())
        return;
    if (attempt()->timeUp()) {
        finish(true);
        return;
    }
    const int unanswered = attempt()->unanswered();
    const int flagged = attempt()->flagged();
    // With 3 unanswered and 1 flagged question the text begins "未解答の問題が3問、「あとで見直す」の問題が1問あります。".
    // When both counts are 0 the paper is scored without asking.
    if (unanswered || flagged) {
        QStringList open;
        if (unanswered)
            open << QStringLiteral("未解答の問題が%1問").arg(unanswered);
        if (flagged)
            open << QStringLiteral("「あとで見直す」の問題が%1問").arg(flagged);
        QString question = open.join(QStringLiteral("、")) + QStringLiteral("あります。\n採点しますか？");
        if (unanswered)
            question += QStringLiteral("（未解答の問題は不正解になり、解答履歴には記録されません）");
        if (!m_confirm(this, question))
            return;
    }
    finish(false);
}

void MockExamPage::finish(bool timeUp)
{
    if (!attempt() || !canStore(this, m_session, QStringLiteral("採点できません。")))
        return;
    // The timer stops before scoring because a message box runs its own event loop. Ticks arriving
    // there could call finish() again while the first call is still at work.
    m_timer->stop();
    std::optional<mock::MockResult> result;
    const bool scored = guarded(
        this,
        [&] {
            result = m_session.scoreMockPaper();
        },
        QStringLiteral("採点は保存されていません。"));
    if (!scored) {
        // The paper stays as it was and can be scored again; a countdown that ran out waits for the button.
        if (!timeUp)
            m_timer->start();
        return;
    }
    // The stored seconds belonged to the paper just scored; -1 marks that there are none for a
    // next one.
    m_savedLeft = -1;
    m_result = result;
    showSitting(false);
    showAttempts();
    showResult(*m_result);
    // The notice comes after the results are on screen, so they can already be seen behind it.
    if (timeUp)
        messages::info(this, QStringLiteral("時間になりました。採点しました。"));
}

void MockExamPage::suspendAttempt()
{
    // A paper already suspended is skipped, so leaving the page by several routes stores the time
    // once.
    if (attempt() && !attempt()->isSuspended())
        guarded(this, [&] { m_session.suspendMockPaper(); }, QStringLiteral("残り時間は保存されていません。"));
}

void MockExamPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (attempt()) {
        // The paper resumes before its time is read, so the reference and the display both start
        // from the resumed countdown.
        m_session.resumeMockPaper();
        m_savedLeft = attempt()->timeLeft();
        showCountdown();
        ui->cbxMockAns->setFocus(Qt::OtherFocusReason);
    }
}

void MockExamPage::hideEvent(QHideEvent *event)
{
    // The remaining time is stored before the base class handles the event.
    suspendAttempt();
    QWidget::hideEvent(event);
}

} // namespace mirevo
