/*
 * Keeps the question list and the edit form in step with the study session. The filters feed
 * reloadList, which puts the session's rows into the model; choosing a row loads that question's
 * draft into the form, and saving hands the form's draft back to the session, whose changed signal
 * refreshes filters and list. m_currentId names the stored question shown last and stays put while
 * m_isNew marks an unsaved draft, so reverting can return to it. m_filling silences the page's own
 * handlers while it fills widgets, m_stale postpones a reload, and updateControls turns this state
 * into enabled buttons.
 */
#include "ui/editor/bankeditpage.h"

#include "ui_bankeditpage.h"

#include "core/bank/bankdomain.h"
#include "core/bank/examlist.h"
#include "core/bank/pngcheck.h"
#include "core/editor/draftstore.h"
#include "core/session/studysession.h"
#include "ui/editor/banklistmodel.h"
#include "ui/editor/questioneditform.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/readonlyguard.h"

#include <QHeaderView>
#include <QMessageBox>

namespace mirevo {

namespace {

// A learner's own questions go here until they name a set of their own.
const QString kOwnExam = QStringLiteral("自作問題");
constexpr int kDefaultCategory = 14; // プロジェクトマネジメント

// No is the preselected button, so a stray Enter deletes nothing; whatever is not an explicit Yes
// counts as a refusal.
bool askYesNo(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("問題の削除"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

BankEditPage::BankEditPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::BankEditPage>()), m_session(session), m_model(new BankListModel(this)),
      m_confirm(askYesNo)
{
    ui->setupUi(this);
    // The model goes in before the header settings and the selectionModel() connection below: the
    // columns exist only with a model, and setModel gives the view a new selection model.
    ui->tblBank->setModel(m_model);
    ui->tblBank->verticalHeader()->hide();
    ui->tblBank->horizontalHeader()->setSectionResizeMode(BankListModel::Category, QHeaderView::Stretch);
    ui->tblBank->setColumnWidth(BankListModel::Id, 52);
    ui->tblBank->setColumnWidth(BankListModel::Exam, 136);
    ui->tblBank->setColumnWidth(BankListModel::Number, 44);
    ui->tblBank->setColumnWidth(BankListModel::Keyword, 104);
    ui->tblBank->setColumnWidth(BankListModel::Answers, 56);
    ui->tblBank->setColumnWidth(BankListModel::State, 96);
    ui->tblBank->setWordWrap(false);
    ui->splBank->setStretchFactor(0, 1);
    ui->splBank->setStretchFactor(1, 1);
    ui->splBank->setSizes({630, 610});

    // The item data, not the caption, is the filter value; 0 means no particular category and
    // reloadList passes it on unchanged. The items are added before the connections below, so
    // filling the box starts no reload.
    ui->cbxBankCategory->addItem(QStringLiteral("すべての中分類"), 0);
    for (const MiddleCategory &c : middleCategories())
        ui->cbxBankCategory->addItem(QStringLiteral("%1 %2").arg(c.number).arg(c.name), c.number);

    connect(ui->cbxBankExam, &QComboBox::currentIndexChanged, this, [this] { reloadList(); });
    connect(ui->cbxBankCategory, &QComboBox::currentIndexChanged, this, [this] { reloadList(); });
    connect(ui->edtBankText, &QLineEdit::textChanged, this, [this] { reloadList(); });
    connect(ui->tblBank->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BankEditPage::rowChosen);
    // The form sends no draftChanged when setDraft fills it, so the methods here that load a draft
    // call updateControls themselves.
    connect(editForm(), &QuestionEditForm::draftChanged, this, &BankEditPage::updateControls);
    connect(editForm(), &QuestionEditForm::examChosen, this, &BankEditPage::newDraftExamChosen);
    connect(ui->btnNewQuestion, &QPushButton::clicked, this, &BankEditPage::btnNewQuestionClick);
    connect(ui->btnCopyQuestion, &QPushButton::clicked, this, &BankEditPage::btnCopyQuestionClick);
    connect(ui->btnSaveQuestion, &QPushButton::clicked, this, &BankEditPage::btnSaveQuestionClick);
    connect(ui->btnRevertQuestion, &QPushButton::clicked, this, &BankEditPage::btnRevertQuestionClick);
    connect(ui->btnDeleteQuestion, &QPushButton::clicked, this, &BankEditPage::btnDeleteQuestionClick);
    connect(ui->btnEditPdfImport, &QPushButton::clicked, this, &BankEditPage::pdfImportWanted);
    // clicked reacts to the user alone; with toggled, the setChecked call in updateControls would
    // come back here and write to the session.
    connect(ui->chkUnusedQuestion, &QCheckBox::clicked, this, &BankEditPage::chkUnusedQuestionClick);
    connect(&session, &StudySession::changed, this, &BankEditPage::sessionChanged);
    updateControls();
}

// Defaulted here because the header only declares Ui::BankEditPage, and unique_ptr needs the
// complete type to delete it.
BankEditPage::~BankEditPage() = default;

QuestionEditForm *BankEditPage::editForm() const
{
    return ui->frmQuestionEdit;
}

// Edited questions may bring new exams or numbers, so filters and list are read at once, even
// while the page is hidden. The kinds named in the second group leave the list as it is, and the
// remaining ones wait for showEvent unless the page is visible.
void BankEditPage::sessionChanged(const SessionChange &change)
{
    switch (change.kind) {
    case SessionChange::Kind::Opened:
    case SessionChange::Kind::QuestionsEdited:
        fillFilters();
        reloadList();
        break;
    case SessionChange::Kind::SelectionApplied:
    case SessionChange::Kind::ExamDateChanged:
    case SessionChange::Kind::CountsReloaded:
        break;
    default:
        // Answer counts and memo marks moved: read again when the page is next shown.
        m_stale = true;
        if (isVisible())
            reloadList();
        break;
    }
}

void BankEditPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_stale starts out true, so the first show with an open session reads the list even if no
    // change was signalled before.
    if (m_stale)
        reloadList();
}

// Rebuilds the exam filter and the form's exam names but not the list: the index signals raised
// meanwhile are swallowed by m_filling, so sessionChanged calls reloadList right afterwards.
void BankEditPage::fillFilters()
{
    if (!m_session.isOpen())
        return;
    guarded(this, [&] {
        // Read before a widget is touched, so a failed read leaves the old filter entries in
        // place.
        const QList<ExamEntry> exams = m_session.exams();
        m_filling = true;
        // The exam is remembered by its name, since its position can shift when exams come or go;
        // if it is gone, the filter falls back to index 0, the entry for all exams, whose data is
        // an empty string.
        const QVariant chosen = ui->cbxBankExam->currentData();
        ui->cbxBankExam->clear();
        ui->cbxBankExam->addItem(QStringLiteral("すべての試験"), QString());
        QStringList names;
        for (const ExamEntry &exam : exams) {
            ui->cbxBankExam->addItem(exam.label(), exam.name);
            names << exam.name;
        }
        // The form offers the learner's own set even before it holds a question, while the filter
        // above lists just the exams the session returned.
        if (!names.contains(kOwnExam))
            names << kOwnExam;
        const int at = ui->cbxBankExam->findData(chosen);
        ui->cbxBankExam->setCurrentIndex(at >= 0 ? at : 0);
        m_filling = false;
        editForm()->setExamNames(names);
    });
}

// Reads the rows for the current filters and then settles what the form shows. A new or modified
// draft in the form is left untouched here; otherwise the form follows the list.
void BankEditPage::reloadList()
{
    if (m_filling)
        return;
    if (!m_session.isOpen())
        return;
    guarded(this, [&] {
        editor::BankFilter filter;
        filter.exam = ui->cbxBankExam->currentData().toString();
        filter.categoryNumber = ui->cbxBankCategory->currentData().toInt();
        filter.text = ui->edtBankText->text();
        m_filling = true;
        m_model->setRows(m_session.bankRows(filter));
        m_filling = false;
        // Cleared after the rows were read, so a reload that failed is tried again at the next
        // show.
        m_stale = false;
        ui->lblBankCount->setText(QStringLiteral("%1 問").arg(m_model->rowCount()));
        // If the current question is still listed, its row is selected again silently, because the
        // model reset dropped the selection, and an unmodified form is read afresh.
        const int row = m_model->rowOf(m_currentId);
        if (row >= 0) {
            m_filling = true;
            ui->tblBank->selectRow(row);
            m_filling = false;
            if (!m_isNew && !editForm()->isModified())
                showQuestion(m_currentId);
        } else if (!m_isNew && !editForm()->isModified() && m_model->rowCount() > 0) {
            // The question has left the list, so the first row takes over. m_filling is off here
            // on purpose: the selection has to reach rowChosen, which loads the question and
            // updates m_currentId. An empty list leaves the form as it was.
            ui->tblBank->selectRow(0);
        }
    });
    updateControls();
}

void BankEditPage::rowChosen()
{
    // Selections made by reloadList itself are skipped; it decides on its own whether the form may
    // be replaced.
    if (m_filling)
        return;
    const int row = ui->tblBank->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return;
    showQuestion(m_model->rows()[row].id);
}

// Loads the stored version into the form, replacing what is there. If the session has no such
// question, form and m_currentId both stay as they were.
void BankEditPage::showQuestion(qint64 id)
{
    if (!m_session.isOpen())
        return;
    guarded(this, [&] {
        const std::optional<BankQuestion> draft = m_session.loadDraft(id);
        if (!draft)
            return;
        editForm()->setDraft(*draft);
        m_currentId = id;
        m_isNew = false;
    });
    updateControls();
}

bool BankEditPage::openQuestion(qint64 id)
{
    if (editForm()->isModified() && !(m_currentId == id && !m_isNew))
        return false;
    if (m_model->rowOf(id) < 0) {
        m_filling = true;
        ui->cbxBankExam->setCurrentIndex(0);
        ui->cbxBankCategory->setCurrentIndex(0);
        ui->edtBankText->clear();
        m_filling = false;
        // Set before the reload, so that reloadList looks for this ID and selects its row instead
        // of falling back to the first one.
        m_currentId = id;
        m_isNew = false;
        reloadList();
    }
    // Still not listed with the filters cleared means the question is not in the bank.
    const int row = m_model->rowOf(id);
    if (row < 0)
        return false;
    ui->tblBank->selectRow(row);
    ui->tblBank->scrollTo(m_model->index(row, 0));
    // selectRow loads the question only when the current row changes; this call covers a row that
    // was current already.
    showQuestion(id);
    return true;
}

// setDraft marks the form unmodified, so setModified has to come after it. m_currentId keeps the
// question shown before, which btnRevertQuestionClick goes back to.
void BankEditPage::startDraft(const BankQuestion &draft)
{
    editForm()->setDraft(draft);
    editForm()->setModified(true); // nothing is stored until 保存
    m_isNew = true;
    m_draftExam = draft.examName;
    updateControls();
}

void BankEditPage::btnNewQuestionClick()
{
    if (!m_session.isOpen() || editForm()->isModified())
        return;
    guarded(this, [&] {
        const BankQuestion shown = editForm()->draft();
        // The learner's own set unless the list shows one exam: a question typed in is rarely a paper's.
        QString exam = ui->cbxBankExam->currentData().toString();
        if (exam.isEmpty())
            exam = kOwnExam;
        // The filter's category wins, then that of the question shown, then the default. With the
        // filter on 0 and a question of category 9 in the form, the draft gets 9; with the filter
        // on 12 it gets 12.
        const int category = ui->cbxBankCategory->currentData().toInt() > 0 ? ui->cbxBankCategory->currentData().toInt()
            : shown.categoryNumber > 0                                  ? shown.categoryNumber
                                                                        : kDefaultCategory;
        startDraft(m_session.newDraft(exam, category));
    });
}

void BankEditPage::newDraftExamChosen(const QString &exam)
{
    // A new question (or a copy) is numbered after the last question of the exam it goes into.
    if (!m_session.isOpen() || !m_isNew || exam == m_draftExam)
        return;
    // The form also reports the exam whenever its field loses focus. Remembering the last one
    // keeps a number typed by hand from being overwritten when the exam did not change.
    m_draftExam = exam;
    guarded(this, [&] { editForm()->setNumber(m_session.newDraft(exam, 0).number); });
}

void BankEditPage::btnCopyQuestionClick()
{
    // A new draft counts as modified from the start, so this test also keeps an unsaved draft from
    // being copied.
    if (!m_session.isOpen() || editForm()->isModified() || m_currentId <= 0)
        return;
    guarded(this, [&] { startDraft(m_session.copiedDraft(editForm()->draft())); });
}

void BankEditPage::btnSaveQuestionClick()
{
    if (!canStore(this, m_session, QStringLiteral("問題は保存されていません。")))
        return;
    const BankQuestion draft = editForm()->draft();
    // The form's own checks first (an empty choice, a figure that could not be read): nothing is stored.
    if (!editForm()->problems().isEmpty()) {
        refused();
        return;
    }
    editor::StoredDrafts stored;
    if (!guarded(this, [&] { stored = m_session.storeDrafts({draft}, pngProblem); },
                 QStringLiteral("問題は保存されていません。")))
        return;
    if (!stored.ok()) {
        // showProblems comes before refused(), which counts the form's problems for its message.
        editForm()->showProblems(stored.refused.value(0).problems);
        refused();
        return;
    }
    // These three lines precede the reload because reloadList refreshes the form only when it is
    // neither new nor modified.
    m_currentId = draft.id;
    m_isNew = false;
    editForm()->setModified(false);
    reloadList(); // shows the stored version (the same IDs are listed when the filters still show it)
    // When the filters hide the saved question, reloadList has moved on to the first row; this
    // brings the saved one back into the form.
    if (m_model->rowOf(draft.id) < 0)
        showQuestion(draft.id);
    // Written last, since updateControls touches this label only while the form is modified. Both
    // lists are empty when the text was changed and then typed back.
    ui->lblEditState->setText(stored.added.isEmpty() && stored.changed.isEmpty()
                                  ? QStringLiteral("変更はありません")
                                  : QStringLiteral("保存しました (ID %1)").arg(draft.id));
}

void BankEditPage::refused()
{
    ui->lblEditState->setText(QStringLiteral("保存していません: 直すところが %1 か所あります (各項目の下に赤で表示しています)")
                                  .arg(editForm()->problems().size()));
    // The colour lasts until updateControls next runs with a modified form, which resets it to the
    // palette's own.
    setColour(ui->lblEditState, QPalette::WindowText, kFieldProblemColour);
}

void BankEditPage::btnRevertQuestionClick()
{
    // Kept before the flag is cleared: a new draft with no stored question behind it is replaced
    // by an empty form, otherwise the stored question is read again.
    const bool wasNew = m_isNew;
    m_isNew = false;
    editForm()->setModified(false);
    if (m_currentId > 0)
        showQuestion(m_currentId);
    else if (wasNew)
        editForm()->setDraft(BankQuestion{});
    ui->lblEditState->setText(QStringLiteral("保存されている内容に戻しました"));
    updateControls();
}

void BankEditPage::btnDeleteQuestionClick()
{
    const qint64 id = currentId();
    if (!m_session.isOpen() || id <= 0 || editForm()->isModified())
        return;
    if (!canStore(this, m_session, QStringLiteral("問題は削除されていません。")))
        return;
    const BankQuestion shown = editForm()->draft();
    if (!m_confirm(this, QStringLiteral("%1 の問%2 (ID %3) を削除しますか?\n削除した問題は元に戻せません。")
                             .arg(shown.examName)
                             .arg(shown.number)
                             .arg(id)))
        return;
    // Taken before the deletion, since afterwards rowOf returns -1 for this ID. It is clamped
    // below to the rows left: deleting row 4 of five leaves four rows, and min(4, 3) selects row
    // 3.
    const int row = m_model->rowOf(id);
    if (!guarded(this, [&] { m_session.deleteQuestion(id); }, QStringLiteral("問題は削除されていません。")))
        return;
    // The list was read again by the change: the question that took the deleted one's place is shown.
    m_currentId = 0;
    if (m_model->rowCount() > 0)
        ui->tblBank->selectRow(std::min(std::max(row, 0), m_model->rowCount() - 1));
    else
        editForm()->setDraft(BankQuestion{});
    ui->lblEditState->setText(QStringLiteral("ID %1 を削除しました").arg(id));
    updateControls();
}

void BankEditPage::chkUnusedQuestionClick(bool unused)
{
    const qint64 id = currentId();
    if (id <= 0)
        return;
    if (!canStore(this, m_session, QStringLiteral("変更は保存されていません。"))
        || !guarded(this, [&] { m_session.setQuestionUnused(id, unused); }, QStringLiteral("変更は保存されていません。"))) {
        // The click has already flipped the box; updateControls sets it back to the value in the
        // listed row.
        updateControls();
        return;
    }
    ui->lblEditState->setText(unused ? QStringLiteral("ID %1 を使わない問題にしました (解答の記録と正解率は残ります)").arg(id)
                                     : QStringLiteral("ID %1 をまた使うようにしました").arg(id));
}

void BankEditPage::updateControls()
{
    const bool modified = editForm()->isModified();
    const bool open = m_session.isOpen();
    // Unsaved changes keep the list where it is: 保存 or 元に戻す first.
    ui->tblBank->setEnabled(!modified);
    for (QWidget *w : {static_cast<QWidget *>(ui->cbxBankExam), static_cast<QWidget *>(ui->cbxBankCategory),
                       static_cast<QWidget *>(ui->edtBankText)})
        w->setEnabled(!modified);
    ui->btnNewQuestion->setEnabled(open && !modified);
    ui->btnCopyQuestion->setEnabled(open && !modified && currentId() > 0);
    ui->btnSaveQuestion->setEnabled(open && modified);
    ui->btnRevertQuestion->setEnabled(modified);
    // currentId() is 0 for a new draft, which gives no row, as does a question hidden by the
    // filters; both disable the box and the delete button. The pointer refers into the model's
    // rows and holds only until the next setRows.
    const int row = m_model->rowOf(currentId());
    const editor::BankRow *shown = row >= 0 ? &m_model->rows()[row] : nullptr;
    ui->chkUnusedQuestion->setEnabled(shown && !modified);
    ui->chkUnusedQuestion->setChecked(shown && shown->unused);
    ui->btnDeleteQuestion->setEnabled(shown && !modified && shown->answers == 0);
    ui->btnDeleteQuestion->setToolTip(shown && shown->answers > 0
                                          ? QStringLiteral("解答の記録 (%1 回) がある問題は削除できません。「使わない」にできます").arg(shown->answers)
                                          : QStringLiteral("解答の記録がない問題だけ削除できます"));
    // Without changes the label is left alone, so the result of a save, revert or deletion stays
    // readable after this runs.
    if (modified) {
        ui->lblEditState->setText(m_isNew ? QStringLiteral("新しい問題 (まだ保存していません)")
                                          : QStringLiteral("変更があります (保存するか元に戻すまで一覧は選べません)"));
        setColour(ui->lblEditState, QPalette::WindowText, palette().color(QPalette::WindowText));
    }
}

} // namespace mirevo
