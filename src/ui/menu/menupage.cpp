/*
 * Shows the menu's counts, countdown and category figures, and turns the learner's selections into
 * the session's question set. A selection travels from SelectionPanels through the callback given
 * to attach() into the session. The display is refreshed on the way back, when the session's
 * changed signal reaches sessionChanged, which redraws the parts that kind of change affects.
 * Three label rows are built here without a parent, for a window to place, and the page fills and
 * hides them wherever they sit.
 */
#include "ui/menu/menupage.h"

#include "ui_menupage.h"

#include "core/mock/mockattempt.h"
#include "core/runlog/runlog.h"
#include "core/session/studysession.h"
#include "core/stats/lastanswercounts.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "ui/menu/examdatedialog.h"
#include "ui/menu/categorypanel.h"
#include "ui/menu/selectionpanels.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace mirevo {

MenuPage::MenuPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::MenuPage>()), m_session(session)
{
    ui->setupUi(this);
    ui->edtRemainderday->setFont(uiFont(21, true));
    setColour(ui->edtRemainderday, QPalette::Text, kDaysLeftColour);

    // The learner sets the day of their own exam from the countdown's context menu.
    auto *setDate = new QAction(QStringLiteral("試験日を設定…"), ui->edtRemainderday);
    setDate->setObjectName(QStringLiteral("actSetExamDate"));
    // The result is not needed: a stored day comes back as ExamDateChanged, and sessionChanged
    // then redraws the countdown. The button beside the field works the same way.
    connect(setDate, &QAction::triggered, this, [this] { askExamDate(this, m_session); });
    ui->edtRemainderday->addAction(setDate);
    ui->edtRemainderday->setContextMenuPolicy(Qt::ActionsContextMenu);
    // ... and from a button beside it, where it is seen.
    connect(ui->btnExamDate, &QPushButton::clicked, this, [this] { askExamDate(this, m_session); });
    m_firstSteps = new QLabel(QStringLiteral("はじめての方へ：　① 問題を選ぶ（下の［選択実行］）　→　② 問題と解答で解く"
                                             "（ア〜エを選んで［解答］）　→　③ 結果を見る（【全解答履歴】【合格予測】など）"));
    m_firstSteps->setObjectName(QStringLiteral("lblFirstSteps"));
    m_firstSteps->setFont(uiFont(18, true));
    m_firstSteps->setWordWrap(true);
    m_firstSteps->setMargin(6);
    m_firstSteps->setAutoFillBackground(true);
    setColour(m_firstSteps, QPalette::Window, kKeyPointBackground);
    setColour(m_firstSteps, QPalette::WindowText, kKeyPointText);
    // An explicit hide() keeps the row hidden when the parent it is later placed in is shown. The
    // row has to be placed before it is made visible, because a widget without a parent opens as a
    // window of its own.
    m_firstSteps->hide();
    m_openPaper = new QLabel;
    m_openPaper->setObjectName(QStringLiteral("lblOpenPaper"));
    m_openPaper->setFont(uiFont(18, true));
    m_openPaper->setMargin(6);
    m_openPaper->setAutoFillBackground(true);
    setColour(m_openPaper, QPalette::Window, kKeyPointBackground);
    setColour(m_openPaper, QPalette::WindowText, kKeyPointText);
    m_openPaper->hide();
    m_setWhat = new QLabel;
    m_setWhat->setObjectName(QStringLiteral("lblSetWhat"));
    m_setWhat->setMargin(4);
    m_setWhat->setFont(uiFont(18));
    // The form's own caption and width are kept here, before showDaysUntilExam can overwrite them.
    // They are what it restores when a passed exam day is replaced by a coming one.
    m_countdownCaption = ui->Label47->text();
    m_countdownCaptionWidth = ui->Label47->width();

    // A selection that finds nothing says so and keeps the set the learner had; one with questions opens
    // the study page on its first question, unless the learner turned that off.
    selectionPanels()->attach(
        [this](const Statement &statement) {
            // The text has to be in place before the session is called, because sessionChanged
            // reads it while the selection is being applied. It is cleared afterwards so that a
            // selection made outside the menu is not named after this one.
            m_menuChoice = selectionPanels()->lastChoice();
            const bool applied = m_session.applySelectionIfAny(statement);
            m_menuChoice.clear();
            if (!applied) {
                messages::info(this, QStringLiteral("条件に合う問題はありません。選択していた問題はそのままです。"));
                // False tells SelectionPanels that no new set came about, so it does not emit
                // selectionApplied.
                return false;
            }
            if (m_session.opensStudyAfterSelection())
                emit studyWanted();
            return true;
        },
        session.clock());
    // Nothing is drawn in the lambda: the figures are redrawn when sessionChanged receives
    // CountsReloaded.
    connect(categoryPanel(), &CategoryPanel::refreshWanted, this,
            [this] { guarded(this, [this] { m_session.reloadCounts(); }); });
    connect(&session, &StudySession::changed, this, &MenuPage::sessionChanged);
}

// A row that was placed belongs to its parent, which deletes it. One still without a parent has no
// other owner, so it is deleted here.
MenuPage::~MenuPage()
{
    for (QLabel *row : {m_firstSteps, m_openPaper, m_setWhat})
        if (!row->parent()) // never placed by a window
            delete row;
}

void MenuPage::sessionChanged(const SessionChange &change)
{
    // This stands outside the switch because Opened and PaperScored need their own case as well.
    // MockPaperChanged has no case below, so the open paper's row is all it updates.
    if (change.kind == SessionChange::Kind::Opened || change.kind == SessionChange::Kind::MockPaperChanged
        || change.kind == SessionChange::Kind::PaperScored)
        showOpenPaper();
    switch (change.kind) {
    case SessionChange::Kind::Opened:
        showExams();
        showAllCount(m_session.qryQuestSelect().recordCount());
        // A start opens the study page on every question: the menu counts the same set and says so.
        showSelectedCount(m_session.qryQuestSelect().recordCount());
        m_setWhat->setText(QStringLiteral("選択中の問題（%1問）：全ての問題").arg(m_session.qryQuestSelect().recordCount()));
        showDateLine(dateLine(m_session.clock().today()));
        showDaysUntilExam(m_session.daysUntilExam());
        showCategoryCounts();
        break;
    case SessionChange::Kind::ExamDateChanged:
        showDaysUntilExam(m_session.daysUntilExam());
        break;
    case SessionChange::Kind::SelectionApplied:
        showSelectedCount(m_session.qryQuestSelect().recordCount());
        // The source is named in order of precedence: the menu's choice, then a single question
        // from a list, then the general text. With 12 questions and the choice "全てから問題選択：未解答の問題"
        // the row reads "選択中の問題（12問）：全てから問題選択：未解答の問題".
        m_setWhat->setText(QStringLiteral("選択中の問題（%1問）：%2")
                               .arg(m_session.qryQuestSelect().recordCount())
                               .arg(!m_menuChoice.isEmpty() ? m_menuChoice
                                    : change.oneQuestion  ? QStringLiteral("一覧から選んだ1問")
                                                          : QStringLiteral("メニュー以外で選んだ問題")));
        break;
    case SessionChange::Kind::QuestionsEdited:
        showExams();
        [[fallthrough]];
    case SessionChange::Kind::HistoryMerged:
        showSelectedCount(m_session.qryQuestSelect().recordCount());
        showCategoryCounts();
        break;
    case SessionChange::Kind::AnswerUndone:
        // The undone question may be alone in a new set now.
        showSelectedCount(m_session.qryQuestSelect().recordCount());
        showCategoryCounts();
        break;
    // These change the answer statistics but not which questions are selected, so the selected
    // count is left alone.
    case SessionChange::Kind::AnswerRecorded:
    case SessionChange::Kind::PaperScored:
    case SessionChange::Kind::CountsReloaded:
        showCategoryCounts();
        break;
    case SessionChange::Kind::MemoEdited:
    default:
        break;
    }
}

void MenuPage::showExams()
{
    // Without a database the exam list stays as it is.
    if (Database *db = m_session.database())
        guarded(this, [&] { selectionPanels()->setExams(examList(*db)); });
}

QWidget *MenuPage::firstSteps() const
{
    return m_firstSteps;
}

QWidget *MenuPage::openPaper() const
{
    return m_openPaper;
}

QWidget *MenuPage::setWhat() const
{
    return m_setWhat;
}

void MenuPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showOpenPaper();
}

void MenuPage::showOpenPaper()
{
    const mock::MockAttempt *paper = m_session.mockPaper();
    // The pointer serves as the condition: no paper, no row. With 25 questions of which 10 are
    // unanswered, the text says 15／25問. A paper without an exam name gets no brackets after 模擬試験.
    m_openPaper->setVisible(paper);
    if (paper)
        m_openPaper->setText(QStringLiteral("模擬試験%1の途中です（残り %2、解答済み %3／%4問）。【模擬試験】で続きから再開できます。")
                                 .arg(paper->exam().isEmpty() ? QString() : QStringLiteral("（%1）").arg(paper->exam()),
                                      mock::countdownText(paper->timeLeft()))
                                 .arg(paper->size() - paper->unanswered())
                                 .arg(paper->size()));
}

void MenuPage::showFirstSteps()
{
    const stats::LastAnswerCounts *counts = m_session.counts();
    // Missing counts hide the row, since nothing is known about the answers yet. AnswerUndone also
    // leads here, so taking back the sole answer brings the first steps back.
    m_firstSteps->setVisible(counts && counts->row(stats::LastAnswerCounts::kTotalRow).answered == 0);
}

void MenuPage::showCategoryCounts()
{
    showFirstSteps();
    // When there are no counts the panel keeps the figures it last showed.
    if (const stats::LastAnswerCounts *counts = m_session.counts())
        categoryPanel()->showCounts(*counts);
}

SelectionPanels *MenuPage::selectionPanels() const
{
    return ui->SelectionPanels;
}

CategoryPanel *MenuPage::categoryPanel() const
{
    return ui->Panel7;
}

void MenuPage::showAllCount(int count)
{
    ui->edtAllRC->setText(QString::number(count));
}

void MenuPage::showSelectedCount(int count)
{
    ui->edtRC->setText(QString::number(count));
}

void MenuPage::showDateLine(const QString &text)
{
    ui->Label44->setText(text);
}

void MenuPage::showDaysUntilExam(int days)
{
    ui->edtRemainderday->setText(QString::number(days));
    // A day that has passed is said in words, with no count below zero.
    const bool passed = days < 0;
    // Zero is not passed: on the exam day itself the field shows 0 with the normal caption. From
    // -1 on, the number and Label19 disappear and the caption carries the whole message.
    ui->edtRemainderday->setVisible(!passed);
    ui->Label19->setVisible(!passed);
    ui->Label47->setText(passed ? QStringLiteral("です。　試験日 %1 は過ぎました")
                                      .arg(m_session.examDate().toString(QStringLiteral("yyyy/MM/dd")))
                                : m_countdownCaption);
    // The longer message may use the space up to 4 pixels before the button. With the caption at x
    // = 300 and the button at x = 700 it becomes 396 wide. Both x values count from the parent's
    // edge, so the two widgets must share one parent.
    ui->Label47->resize(passed ? ui->btnExamDate->x() - ui->Label47->x() - 4 : m_countdownCaptionWidth,
                        ui->Label47->height());
    setColour(ui->Label47, QPalette::WindowText, passed ? QColor(Qt::red) : palette().color(QPalette::WindowText));
}

} // namespace mirevo
