#include "ui/app/pagescroller.h"
#include "ui/study/studypage.h"

#include "ui_studypage.h"

#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "core/study/answering.h"
#include "core/answer/marks.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QKeyEvent>
#include <QShortcut>
#include <QMetaProperty>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace mirevo {

namespace list = selection::list;

namespace {

const QColor kWindowText(Qt::black);
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kMenu(240, 240, 240);

void setTextColour(QWidget *widget, const QColor &colour)
{
    setColour(widget, QPalette::Text, colour);
    setColour(widget, QPalette::HighlightedText, QApplication::palette(widget).color(QPalette::HighlightedText));
}

// Text drawn in the field's own background colour: there, but unreadable until the answer is given,
// also when the learner selects it with the mouse.
void hideText(QWidget *widget)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Text, p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Highlight));
    widget->setPalette(p);
}

QByteArray userProperty(const QWidget *widget)
{
    return widget->metaObject()->userProperty().name();
}

// The fields show the selection's values as the grids do: as text, an empty field for null.
class TextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        editor->setProperty(userProperty(editor), index.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
};

} // namespace

StudyPage::StudyPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::StudyPage>()), m_session(session),
      m_selection(session.qryQuestSelect()), m_clock(session.clock()), m_stopwatch(session.clock())
{
    ui->setupUi(this);

    ui->edtTimer->setFont(uiFont(24, true));
    setTextColour(ui->edtTimer, kGreen);
    for (QWidget *counter : {ui->edtSnow, ui->edtSall}) {
        counter->setFont(uiFont(24, true));
        setTextColour(counter, kNavy);
    }
    ui->Label110->setFont(uiFont(20, true));
    ui->Label133->setFont(uiFont(20, true));
    ui->Label4->setFont(uiFont(18)); // "キーワード" keeps within its place before the keyword
    ui->dbeCheck->setFont(uiFont(32));
    setTextColour(ui->dbeCheck, kRed);
    QPalette menu = ui->dbeCheck->palette();
    menu.setColor(QPalette::Base, kMenu);
    ui->dbeCheck->setPalette(menu);
    ui->cbxAns->setFont(uiFont(27));
    ui->cbxAns->setCurrentIndex(-1);
    QFont judgement(QStringList{QStringLiteral("HGPGothicE"), QStringLiteral("Noto Sans CJK JP")});
    judgement.setPixelSize(emPixels(40));
    judgement.setBold(true);
    ui->edtHantei->setFont(judgement);
    ui->dbeCorrect->setFont(uiFont(27));
    ui->dbmPoint->setFont(uiFont(20, true));
    ui->lblNextReview->setFont(uiFont(19, true));
    setTextColour(ui->lblNextReview, kNavy);

    // Disabled after answering, yet the learner's own choice stays readable beside the correct one.
    QPalette answered = ui->cbxAns->palette();
    answered.setColor(QPalette::Disabled, QPalette::ButtonText, kAnsweredChoiceColour);
    answered.setColor(QPalette::Disabled, QPalette::Text, kAnsweredChoiceColour);
    ui->cbxAns->setPalette(answered);

    // The keys, named where the mouse rests.
    ui->cbxAns->setToolTip(QStringLiteral("回答を選択してください。\nキー：1～4、ア～エ、a・i・u・e"));
    ui->Button1->setToolTip(QStringLiteral("解答する（Enter）"));
    ui->Button2->setToolTip(QStringLiteral("次の問題へ（解答後は Enter または →）"));
    ui->Button3->setToolTip(QStringLiteral("前の問題へ（←）"));
    ui->Button11->setToolTip(QStringLiteral("この問題にチェックをつける（C キーでつける・はずすを切り替え）"));
    ui->Button12->setToolTip(QStringLiteral("この問題のチェックをはずす（C キーでつける・はずすを切り替え）"));
    ui->dbmQuest_state->setPlaceholderText(QStringLiteral("条件に合う問題はありません"));

    // At the end of a set nothing is left to press: the page itself keeps the keyboard then.
    setFocusPolicy(Qt::ClickFocus);
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &StudyPage::Timer1Timer);

    // The fields follow the selection's current row.
    m_model = new DatasetModel(m_selection, {}, this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setItemDelegate(new TextDelegate(m_mapper));
    m_mapper->setModel(m_model);
    connect(&m_selection, &Dataset::resetDone, this, &StudyPage::remap);
    connect(&m_selection, &Dataset::currentChanged, this, &StudyPage::showCurrent);
    connect(&session, &StudySession::changed, this, &StudyPage::sessionChanged);

    connect(ui->Button1, &QPushButton::clicked, this, &StudyPage::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &StudyPage::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &StudyPage::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &StudyPage::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &StudyPage::Button5Click);
    connect(ui->Button11, &QPushButton::clicked, this, &StudyPage::Button11Click);
    connect(ui->btnUndoAnswer, &QPushButton::clicked, this, &StudyPage::btnUndoAnswerClick);
    auto *undo = new QShortcut(QKeySequence::Undo, this, this, &StudyPage::btnUndoAnswerClick,
                               Qt::WidgetWithChildrenShortcut);
    undo->setObjectName(QStringLiteral("scUndoAnswer"));
    ui->btnUndoAnswer->setEnabled(false);
    connect(ui->Button12, &QPushButton::clicked, this, &StudyPage::Button12Click);
    connect(ui->btnRetryWrong, &QPushButton::clicked, this, &StudyPage::btnRetryWrongClick);

    remap();
    showCurrent();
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
        m_setAnswers.clear();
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
    case SessionChange::Kind::AnswerUndone: {
        const qint64 id = change.answer->answer.id;
        m_setAnswers.removeIf([id](const SetAnswer &a) { return a.id == id; });
        showUndone(id);
        break;
    }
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

void StudyPage::showUndone(qint64 id)
{
    int found = -1;
    const int column = m_selection.columnIndex(list::kId);
    for (int row = 0; row < m_selection.recordCount() && found < 0; ++row)
        if (m_selection.value(row, column).toLongLong() == id)
            found = row;
    if (found < 0) {
        if (!guarded(this, [&] { m_session.jumpToQuestion(id); }))
            return;
        found = 0;
    }
    m_selection.moveTo(found);
    clearAnswerPanel(m_selection.recordCount() > 1);
    m_position = found + 1;
    showPosition();
    startStopwatch();
    focusAnswerList();
    scrollToQuestionTop();
}

QList<QPair<QWidget *, Column>> StudyPage::boundFields() const
{
    return {{ui->dbeID, list::kId},
            {ui->dbeExam_name, list::kExamName},
            {ui->dbeNumber, list::kNumber},
            {ui->dbeKeyword, list::kKeyword},
            {ui->dbeCategory_main, list::kCategoryMain},
            {ui->dbeCategory_number, list::kCategoryNumber},
            {ui->dbeCategory, list::kCategory},
            {ui->dbeCheck, list::kCkmark},
            {ui->dbeHantei, list::kHantei}};
}

QList<QWidget *> StudyPage::textFields() const
{
    return {ui->dbmQuest_state, ui->dbmAnswer, ui->dbeCorrect, ui->dbmExplain_state, ui->dbmPoint};
}

// A new result may have its columns elsewhere: look them up again by name.
void StudyPage::remap()
{
    m_mapper->clearMapping();
    for (const auto &[widget, field] : boundFields()) {
        const int section = m_model->columnOf(field);
        if (section >= 0)
            m_mapper->addMapping(widget, section);
    }
}

void StudyPage::showCurrent()
{
    for (const auto &[widget, field] : boundFields())
        widget->setProperty(userProperty(widget), QString());
    const int row = m_selection.position();
    if (row >= 0)
        m_mapper->setCurrentIndex(row);
    showContent();
}

// The texts and figures are not in the selection's rows: they are read by id for the question shown.
void StudyPage::showContent()
{
    m_contentShown = false;
    for (QWidget *widget : textFields())
        widget->setProperty(userProperty(widget), QString());
    ui->dbiQuest_fig->clear();
    ui->dbiExpain_fig->clear();
    if (!hasQuestion())
        return;
    guarded(this, [this] {
        Database &db = *m_selection.database();
        const qint64 id = m_selection.field(list::kId).toLongLong();
        if (const auto texts = study::loadTexts(db, id)) {
            ui->dbmQuest_state->setPlainText(texts->question);
            ui->dbmAnswer->setPlainText(texts->choices);
            ui->dbeCorrect->setText(texts->correct);
            ui->dbmExplain_state->setPlainText(texts->explanation);
            ui->dbmPoint->setPlainText(texts->point);
        }
        const auto figures = study::loadFigures(db, id);
        ui->dbiQuest_fig->setImageData(figures.question);
        ui->dbiExpain_fig->setImageData(figures.explanation);
        m_contentShown = true;
    });
}

bool StudyPage::hasQuestion() const
{
    return m_selection.database() && m_selection.position() >= 0;
}

// Said at each attempt to store something while the database cannot be written: plainly, in one line.
QString StudyPage::readOnlyNotice(const QString &notDone, Database::ReadOnlyCause cause)
{
    if (cause == Database::ReadOnlyCause::DiskFull)
        return notDone + QStringLiteral("ディスクの空き容量が不足しているため、この起動中は何も保存できません。");
    return notDone + QStringLiteral("データベースが読み取り専用のため、この起動中は何も保存できません。");
}

bool StudyPage::canStore(const QString &notDone)
{
    const Database *db = m_selection.database();
    if (!db->readOnly())
        return true;
    messages::warning(this, readOnlyNotice(notDone, db->readOnlyCause()));
    return false;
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
    if (!m_contentShown) {
        showContent();
        if (!m_contentShown)
            return;
    }
    const QString notSaved = QStringLiteral("解答は保存されていません。");
    if (!canStore(notSaved))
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

    setTextColour(ui->dbmExplain_state, kWindowText);
    setTextColour(ui->dbmPoint, kNavy);
    ui->dbiExpain_fig->setVisible(true);
    ui->Button1->setEnabled(false);
    ui->cbxAns->setEnabled(false);
    setTextColour(ui->dbeCorrect, kWindowText);
    ui->edtHantei->setText(judgement.mark());
    setTextColour(ui->edtHantei, judgement.right ? kBlue : kRed);
    if (recorded.memoryAfter.due.isValid())
        ui->lblNextReview->setText(
            QStringLiteral("次回の復習 %1").arg(recorded.memoryAfter.due.toString(QStringLiteral("yyyy/MM/dd"))));
    // Enter (on "次問題") now goes on; the disabled list and button cannot keep the keyboard.
    if (ui->Button2->isEnabled())
        ui->Button2->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);

    const SetAnswer given{answerId, judgement.right, answerSeconds};
    auto same = std::find_if(m_setAnswers.begin(), m_setAnswers.end(), [&](const SetAnswer &a) { return a.id == given.id; });
    if (same != m_setAnswers.end())
        *same = given;
    else
        m_setAnswers << given;
    if (!m_oneQuestion && m_position >= m_selection.recordCount())
        showSetSummary();
    scrollToJudgement();
}

void StudyPage::setCheck(bool checked)
{
    if (!hasQuestion())
        return;
    const QString notSaved = QStringLiteral("チェックは保存されていません。");
    if (!canStore(notSaved))
        return;
    const bool stored = guarded(
        this,
        [&] {
            study::setCheckMark(*m_selection.database(), m_selection.field(list::kId).toLongLong(),
                                checked);
        },
        notSaved);
    // Shown once stored; the selection keeps the value it read until the next selection.
    if (stored)
        ui->dbeCheck->setText(checked ? kChecked : QString());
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
    QList<qint64> wrong;
    for (const SetAnswer &a : std::as_const(m_setAnswers))
        if (!a.right)
            wrong << a.id;
    if (wrong.isEmpty())
        return;
    // The set's order is kept: the statement lists the ids as they came.
    const int column = m_selection.columnIndex(selection::list::kId);
    QList<qint64> ordered;
    for (int row = 0; row < m_selection.recordCount(); ++row) {
        const qint64 id = m_selection.value(row, column).toLongLong();
        if (wrong.contains(id) && !ordered.contains(id))
            ordered << id;
    }
    for (qint64 id : std::as_const(wrong))
        if (!ordered.contains(id))
            ordered << id;
    if (!guarded(this, [&] { m_session.applySelection(selection::byIds(ordered)); }))
        return;
    // Still on this page: the first of them is timed from now, ready for the keyboard.
    startStopwatch();
    focusAnswerList();
    scrollToQuestionTop();
}

void StudyPage::showSetSummary()
{
    int right = 0;
    int seconds = 0;
    for (const SetAnswer &a : std::as_const(m_setAnswers)) {
        right += a.right ? 1 : 0;
        seconds += a.seconds;
    }
    const int answered = int(m_setAnswers.size());
    ui->lblSummaryAnswered->setText(QStringLiteral("解答 %1 問").arg(answered));
    ui->lblSummaryRight->setText(QStringLiteral("正解 %1").arg(right));
    ui->lblSummaryWrong->setText(QStringLiteral("不正解 %1").arg(answered - right));
    ui->lblSummaryTime->setText(QStringLiteral("解答時間 %1").arg(timetext::storeTime(seconds % 86400)));
    ui->btnRetryWrong->setEnabled(answered > right);
    ui->pnlSetSummary->raise();
    ui->pnlSetSummary->setVisible(true);
    // Nothing comes after the last question: Enter goes on to the wrong ones when there are some.
    ui->Button2->setEnabled(false);
    if (ui->btnRetryWrong->isEnabled())
        ui->btnRetryWrong->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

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
    // The header stays above the scroll area: the content's top is the question's first line.
    if (QScrollArea *area = contentScrollerOf(this))
        area->verticalScrollBar()->setValue(0);
}

void StudyPage::scrollToJudgement()
{
    QScrollArea *area = contentScrollerOf(this);
    if (!area || !area->widget())
        return;
    // 次問題 lies below the judgement: both in view, the judgement first when they cannot be.
    area->ensureWidgetVisible(ui->Button2, 0, 4);
    area->ensureWidgetVisible(ui->edtHantei, 0, 4);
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
        if (hasQuestion() && !m_oneQuestion && !m_setAnswers.isEmpty())
            showSetSummary();
        return;
    }
    clearAnswerPanel(true);
    ++m_position;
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
    startStopwatch();
    if (m_position > 1)
        --m_position;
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
    startStopwatch();
    m_position = 1;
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
    startStopwatch();
    m_position = m_selection.recordCount();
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
    if (event->type() == QEvent::KeyPress && studyKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool StudyPage::studyKey(QObject *watched, const QKeyEvent *key)
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // C puts the check mark on or takes it off.
    if (key->key() == Qt::Key_C) {
        if (!key->isAutoRepeat())
            setCheck(ui->dbeCheck->text() != kChecked);
        return true;
    }
    const int letter = letterForKey(key->text());
    if (letter >= 0) {
        if (ui->cbxAns->isEnabled())
            ui->cbxAns->setCurrentIndex(letter);
        return true; // once answered, the choice stays as it was judged
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button Enter presses that button.
        if (qobject_cast<QPushButton *>(watched))
            return false;
        // A held key answers once and does not run on through the set.
        if (key->isAutoRepeat())
            return true;
        if (ui->Button1->isEnabled())
            Button1Click();
        else if (ui->Button2->isEnabled())
            Button2Click();
        return true;
    case Qt::Key_Right:
        if (ui->Button1->isEnabled() || !ui->Button2->isEnabled())
            return false;
        if (!key->isAutoRepeat())
            Button2Click();
        return true;
    case Qt::Key_Left:
        Button3Click();
        return true;
    default:
        return false;
    }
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
    setTextColour(ui->edtTimer, kGreen);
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
    m_position = m_selection.recordCount() > 0 ? 1 : 0;
    ui->edtSall->setText(QString::number(m_selection.recordCount()));
    showPosition();
}

void StudyPage::showPosition()
{
    ui->edtSnow->setText(QString::number(m_position));
}

void StudyPage::clearAnswerPanel(bool nextEnabled)
{
    ui->pnlSetSummary->setVisible(false);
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
