/*
 * Takes an exam paper from two PDF files into the question bank. A worker thread reads the files,
 * showRead lists the questions found, and the learner corrects them in the form beside the
 * booklet's page before the ticked ones are checked and imported together. m_read.questions,
 * m_drafts and m_correctChosen run in parallel, and the table row is the index into all three;
 * m_current is the row in the form, or -1. Whatever leaves a question or uses the drafts first
 * calls keepCurrentDraft, which copies the form back into them.
 */
#include "ui/pdfimport/pdfimportdialog.h"

#include "ui_pdfimportdialog.h"

#include "core/bank/bankdomain.h"
#include "core/bank/pngcheck.h"
#include "core/editor/draftcheck.h"
#include "core/editor/draftstore.h"
#include "core/pdfimport/pdfreadprocess.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "ui/editor/questioneditform.h"
#include "ui/widgets/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace mirevo {

using namespace pdfimport;

namespace {

// Pages are shown at this resolution and scaled to the view: sharp enough to read the small print.
constexpr double kPageDpi = 110;

enum Column { ColImport, ColNumber, ColCategory, ColFlags };

// An unknown number shows as unclassified, so a question whose category was not found still reads
// sensibly in the list.
QString categoryText(int number)
{
    const MiddleCategory *c = middleCategory(number);
    return c ? c->name : QStringLiteral("（未分類）");
}

} // namespace

PdfImportDialog::PdfImportDialog(StudySession &session, QWidget *parent)
    : QDialog(parent), m_session(session), ui(std::make_unique<Ui::PdfImportDialog>())
{
    ui->setupUi(this);
    // The dialog deletes itself once a close is accepted, so it has to be created with new, and
    // its creator must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // As large as the screen allows: the page beside the fields needs room.
    const QRect screen = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // On a screen with 1280 by 800 available this gives 1240 by 740; on a large one it stops at
    // 1400 by 900.
    resize(std::min(1400, screen.width() - 40), std::min(900, screen.height() - 60));
    // Multiplying before dividing keeps the integer arithmetic from ending at 0: a width of 1400
    // is split into 420, 462 and 518.
    ui->splPdf->setSizes({width() * 30 / 100, width() * 33 / 100, width() * 37 / 100});
    ui->dbgPdfQuestions->setColumnWidth(ColImport, 44);
    ui->dbgPdfQuestions->setColumnWidth(ColNumber, 44);
    ui->dbgPdfQuestions->setColumnWidth(ColCategory, 170);
    ui->frmPdfQuestion->setExamNames(examNames());
    // The fields and their checks show once a question is chosen, not as faults of an empty form.
    ui->frmPdfQuestion->hide();

    connect(ui->btnPdfBooklet, &QPushButton::clicked, this, [this] { pickFile(true); });
    connect(ui->btnPdfAnswers, &QPushButton::clicked, this, [this] { pickFile(false); });
    connect(ui->btnPdfRead, &QPushButton::clicked, this, &PdfImportDialog::btnPdfReadClick);
    connect(ui->btnPdfImport, &QPushButton::clicked, this, &PdfImportDialog::btnPdfImportClick);
    connect(ui->btnPdfStudy, &QPushButton::clicked, this, &PdfImportDialog::studyImported);
    connect(ui->btnPdfClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->dbgPdfQuestions, &QTableWidget::itemSelectionChanged, this, &PdfImportDialog::rowChanged);
    connect(ui->btnPdfPrevPage, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(ui->btnPdfNextPage, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(ui->pdfPageView, &PdfPageView::figureDrawn, this, &PdfImportDialog::figureDrawn);
    // Each change in the form goes straight into the draft and the row, so the flags in the list
    // follow the typing. With no current question there is no row to fill.
    connect(ui->frmPdfQuestion, &QuestionEditForm::draftChanged, this, [this] {
        keepCurrentDraft();
        if (m_current >= 0)
            fillRow(m_current);
    });
    // activated fires when the user picks an entry, even the one already shown, and not when code
    // sets the list. So confirming the offered ア counts as a choice. The mark is set before
    // keepCurrentDraft, which reads it. The list is found by its object name, which therefore must
    // not change.
    connect(ui->frmPdfQuestion->findChild<QComboBox *>(QStringLiteral("cbxEditCorrect")), &QComboBox::activated, this, [this] {
        if (m_current >= 0) {
            m_correctChosen[m_current] = true;
            keepCurrentDraft();
            fillRow(m_current);
        }
    });
    ui->btnPdfPrevPage->setEnabled(false);
    ui->btnPdfNextPage->setEnabled(false);
}

PdfImportDialog::~PdfImportDialog()
{
    if (m_thread) {
        // The reader process ends within its time limit; the thread is waited for, never left running.
        m_thread->wait();
        // Deleted by hand, since the finished handler that normally does it is not called any more
        // once its receiver, this dialog, is destroyed.
        delete m_thread;
    }
}

// While the reader runs, closing only hides the window and leaves a note in m_closing. Ignoring
// the event keeps the dialog from being deleted under the running thread; the finished handler
// deletes it later.
void PdfImportDialog::closeEvent(QCloseEvent *event)
{
    if (m_thread) {
        m_closing = true;
        hide();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Reading needs both files, so the button waits until neither path is empty.
void PdfImportDialog::setFiles(const QString &booklet, const QString &answers)
{
    ui->edtPdfBooklet->setText(booklet);
    ui->edtPdfAnswers->setText(answers);
    ui->btnPdfRead->setEnabled(!booklet.isEmpty() && !answers.isEmpty());
}

void PdfImportDialog::pickFile(bool booklet)
{
    const QString file = QFileDialog::getOpenFileName(this, booklet ? QStringLiteral("問題冊子のPDF") : QStringLiteral("解答のPDF"),
                                                      m_folder, QStringLiteral("PDF (*.pdf *.PDF);;すべてのファイル (*)"));
    // An empty name means the file dialog was cancelled; the earlier choice stays.
    if (file.isEmpty())
        return;
    m_folder = QFileInfo(file).absolutePath();
    // Replaces one path and passes the other on as it stands, so the two files can be picked in
    // either order.
    setFiles(booklet ? file : ui->edtPdfBooklet->text(), booklet ? ui->edtPdfAnswers->text() : file);
}

void PdfImportDialog::btnPdfReadClick()
{
    // The button alone does not rule out a second start, since setFiles can enable it again while
    // a reading is running.
    if (m_thread)
        return;
    const QString booklet = ui->edtPdfBooklet->text(), answers = ui->edtPdfAnswers->text();
    // Filled here from the questions already classified in the database, then copied into the
    // worker. Without a database it goes in as constructed.
    CategoryGuesser guesser;
    if (!guarded(this, [&] {
            if (Database *db = m_session.database())
                addClassified(guesser, *db);
        }))
        return;
    ui->btnPdfRead->setEnabled(false);
    // Stays disabled until showRead has filled the list, so a failed reading cannot be followed by
    // an import of older drafts.
    ui->btnPdfImport->setEnabled(false);
    ui->lblPdfStatus->setText(QStringLiteral("PDFを読み取っています…"));
    // Shared by the worker, which writes it, and the finished handler, which reads it only after
    // the thread has ended, so no lock is needed. The worker captures copies and no member, and so
    // never touches the dialog.
    auto result = std::make_shared<PaperImport>();
    // The database stays on this thread: IDs are given once the reading is back.
    m_thread = QThread::create([=] { *result = importPaper(booklet, answers, guesser, nullptr); });
    // With this as the receiver, the handler runs on the dialog's own thread, where widgets may be
    // used.
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->deleteLater();
        // Null again means that no reading is running, which btnPdfReadClick, closeEvent and the
        // destructor go by.
        m_thread = nullptr;
        // The window was closed during the reading: the result is dropped and the deletion that
        // closeEvent put off happens now.
        if (m_closing) {
            deleteLater();
            return;
        }
        ui->btnPdfRead->setEnabled(true);
        m_read = *result;
        showRead();
        emit readFinished();
    });
    m_thread->start();
}

void PdfImportDialog::showRead()
{
    m_pages.clear();
    // Reset before the table is emptied, so that a selection change raised by that finds no
    // current question and keepCurrentDraft writes nothing.
    m_current = -1;
    m_page = -1;
    m_imported.clear();
    ui->btnPdfStudy->setEnabled(false);
    ui->dbgPdfQuestions->setRowCount(0);
    ui->pdfPageView->clear();
    ui->frmPdfQuestion->hide();
    ui->lblPdfStatus->clear();
    if (!m_read.ok()) {
        ui->lblPdfPaper->setText(QStringLiteral("読み取れませんでした。"));
        messages::critical(this, QStringLiteral("過去問PDFを読み取れませんでした: %1\n何も取り込んでいません。別のファイルを選んでください。\n%2")
                                     .arg(m_read.errorFile, m_read.error));
        return;
    }
    if (Database *db = m_session.database()) {
        // The IDs have to be there before the drafts are made from these questions. If this fails,
        // the list stays empty and importing stays disabled.
        if (!guarded(this, [&] { assignIds(m_read.questions, m_read.paper.name.examName(), db); }))
            return;
    }
    // An exam that is not yet known is put at the front, so that the form can offer the name these
    // drafts carry.
    QStringList exams = examNames();
    if (!exams.contains(m_read.paper.name.examName()))
        exams.prepend(m_read.paper.name.examName());
    ui->frmPdfQuestion->setExamNames(exams);
    m_drafts.clear();
    m_correctChosen.clear();
    int flagged = 0;
    // The drafts and marks are appended in the order of the questions, which is what keeps the
    // three lists parallel.
    for (const ImportedQuestion &q : std::as_const(m_read.questions)) {
        m_drafts << bankQuestion(q, m_read.paper.name);
        m_correctChosen << false;
        // Counts questions, not flags: one with three flags adds 1.
        flagged += q.flags() ? 1 : 0;
    }
    ui->lblPdfPaper->setText(QStringLiteral("%1（%2）: %3問、確かめる問題 %4問")
                                 .arg(m_read.paper.name.title(), m_read.paper.name.examName())
                                 .arg(m_read.questions.size())
                                 .arg(flagged));
    ui->dbgPdfQuestions->setRowCount(int(m_read.questions.size()));
    for (int row = 0; row < m_read.questions.size(); ++row) {
        auto *box = new QCheckBox;
        box->setChecked(true);
        box->setToolTip(QStringLiteral("取り込む問題"));
        box->setObjectName(QStringLiteral("chkPdfImport%1").arg(m_read.questions[row].number));
        // row is captured by value and stays the index into m_read.questions, so the table must
        // not be sorted or lose single rows while these boxes exist. The table owns the boxes and
        // removes them with its rows.
        connect(box, &QCheckBox::toggled, this, [this, row](bool on) { m_read.questions[row].confirmed = on; });
        ui->dbgPdfQuestions->setCellWidget(row, ColImport, box);
        fillRow(row);
    }
    ui->btnPdfImport->setEnabled(!m_read.questions.isEmpty());
    // Comes last because it triggers rowChanged, which needs the drafts and the rows in place to
    // fill the form and show the page. Without questions it selects nothing.
    ui->dbgPdfQuestions->selectRow(0);
}

void PdfImportDialog::fillRow(int row)
{
    const ImportedQuestion &q = m_read.questions[row];
    // Reuses the item if the cell has one, as fillRow runs again after each edit. It returns the
    // item so that the caller can align or embolden it.
    auto set = [&](int column, const QString &text) {
        QTableWidgetItem *item = ui->dbgPdfQuestions->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            ui->dbgPdfQuestions->setItem(row, column, item);
        }
        item->setText(text);
        item->setToolTip(text);
        return item;
    };
    set(ColNumber, QStringLiteral("問%1").arg(q.number))->setTextAlignment(Qt::AlignCenter);
    set(ColCategory, categoryText(q.categoryNumber));
    // Worked out anew from the question as it now stands, so the bold print goes away once the
    // last reason has been dealt with.
    const QStringList reasons = flagReasons(q);
    QTableWidgetItem *flags = set(ColFlags, reasons.join(QStringLiteral("、")));
    QFont font = flags->font();
    font.setBold(!reasons.isEmpty());
    flags->setFont(font);
}

// The form's fields into the draft kept for the current question, and what the flags read from them.
void PdfImportDialog::keepCurrentDraft()
{
    if (m_current < 0 || m_current >= m_drafts.size())
        return;
    BankQuestion d = ui->frmPdfQuestion->draft();
    ImportedQuestion &q = m_read.questions[m_current];
    // The form offers ア for a question the answer list had none for: it counts once the learner picks it.
    if (!m_correctChosen[m_current] && !kChoiceLetters.contains(q.correct))
        d.correct = q.correct;
    m_drafts[m_current] = d;
    // The flags are read from the imported question, not from the draft, so the edited fields are
    // copied into it as well.
    q.text = d.questState;
    QStringList choices = splitChoices(d.answer);
    // Only blanks at the end are dropped: three filled choices and an empty fourth count as three.
    // A blank in the middle stays, so the later choices keep their letters.
    while (!choices.isEmpty() && choices.last().trimmed().isEmpty())
        choices.removeLast();
    q.choices = choices;
    q.correct = d.correct;
    q.categoryNumber = d.categoryNumber;
    q.figurePng = d.questFig;
    // Without an image its place on the page means nothing, and the frame in the page view goes
    // with it.
    if (d.questFig.isEmpty())
        q.figure = {};
}

void PdfImportDialog::rowChanged()
{
    // The form still holds the question being left, so it is saved before m_current moves. The
    // other way round its fields would overwrite the newly chosen question.
    keepCurrentDraft();
    const QList<QTableWidgetItem *> selected = ui->dbgPdfQuestions->selectedItems();
    if (selected.isEmpty())
        return;
    m_current = selected.first()->row();
    const ImportedQuestion &q = m_read.questions[m_current];
    // m_current has already moved, so a draftChanged raised while the form is being filled lands
    // on the new question.
    ui->frmPdfQuestion->setDraft(m_drafts[m_current]);
    ui->frmPdfQuestion->show();
    // A question with no known area opens the first page.
    showPage(q.found.areas.isEmpty() ? 0 : q.found.areas.first().page);
}

void PdfImportDialog::showPage(int page)
{
    if (!m_read.ok() || m_read.questions.isEmpty())
        return;
    // The booklet's page count, from the reader's last page any question is on (plus the cover).
    int last = 0;
    for (const ImportedQuestion &q : std::as_const(m_read.questions))
        for (const Area &a : q.found.areas)
            last = std::max(last, a.page);
    // Pages count from 0. A number outside the known range is brought to the nearest end, so the
    // buttons may ask for m_page - 1 or + 1 unchecked.
    page = std::clamp(page, 0, last);
    if (!m_pages.contains(page)) {
        // Each page is rendered once and then kept in m_pages until the next reading. If rendering
        // fails, m_page and the view stay on the page already shown.
        const RenderResult rendered = renderPdf(m_read.bookletFile, page, kPageDpi);
        if (!rendered.ok()) {
            messages::critical(this, QStringLiteral("問題冊子のページを表示できません: %1\nファイルが移動・変更されていないか確かめてください。\n%2")
                                         .arg(m_read.bookletFile, rendered.error));
            return;
        }
        m_pages.insert(page, QImage::fromData(rendered.png, "PNG"));
    }
    m_page = page;
    const QImage &image = m_pages[page];
    // Turns pixels into points, 72 to the inch: at 110 dpi an image 1100 pixels wide is 720
    // points. The areas and drawn figures are laid over the page in that same measure.
    ui->pdfPageView->setPage(image, QSizeF(image.width() * 72.0 / kPageDpi, image.height() * 72.0 / kPageDpi));
    QList<QRectF> areas;
    QRectF figure;
    if (m_current >= 0) {
        const ImportedQuestion &q = m_read.questions[m_current];
        for (const Area &a : q.found.areas)
            if (a.page == page)
                areas << a.box;
        if (q.figure.isValid() && q.figure.page == page)
            figure = q.figure.box;
    }
    ui->pdfPageView->setAreas(areas, figure);
    if (!areas.isEmpty()) {
        // Once the page has its height for the view's width: the question's area into view.
        const QRectF area = areas.first();
        QTimer::singleShot(0, this, [this, area] {
            const QPointF top = ui->pdfPageView->toWidget(area.topLeft());
            const QPointF bottom = ui->pdfPageView->toWidget(area.bottomRight());
            // The bottom comes first and the top second, so when the area is taller than the view
            // it is the beginning of the question that ends up visible.
            ui->scrPdfPage->ensureVisible(int(top.x()), int(bottom.y()), 0, 20);
            ui->scrPdfPage->ensureVisible(int(top.x()), int(top.y()), 0, 20);
        });
    }
    ui->lblPdfPageNumber->setText(QStringLiteral("%1 / %2 ページ").arg(page + 1).arg(last + 1));
    ui->btnPdfPrevPage->setEnabled(page > 0);
    ui->btnPdfNextPage->setEnabled(page < last);
}

// Replaces the question's figure by the rectangle drawn on the page shown. The old figure is kept
// until the cutting has worked and put back if it fails, so place and image go on matching.
void PdfImportDialog::figureDrawn(const QRectF &points)
{
    if (m_current < 0 || m_page < 0)
        return;
    ImportedQuestion &q = m_read.questions[m_current];
    const Figure before = q.figure;
    q.figure = {m_page, points};
    QString error;
    if (!recutFigure(m_read.bookletFile, q, &error)) {
        q.figure = before;
        messages::critical(this, QStringLiteral("図を切り出せません: %1\n%2").arg(m_read.bookletFile, error));
        return;
    }
    // The form gets the new image first, because keepCurrentDraft takes the image from there and
    // would otherwise bring back the old one.
    ui->frmPdfQuestion->setQuestionFigure(q.figurePng);
    keepCurrentDraft();
    q.figure = {m_page, points}; // keepCurrentDraft reads the figure back from the form
    fillRow(m_current);
    showPage(m_page);
}

void PdfImportDialog::btnPdfImportClick()
{
    keepCurrentDraft();
    QList<BankQuestion> drafts;
    QStringList refused;
    for (int i = 0; i < m_read.questions.size(); ++i) {
        if (!m_read.questions[i].confirmed)
            continue;
        drafts << m_drafts[i];
        // A missing answer is noted and not reported at once, so that it appears in one message
        // with the findings of the bank's checks.
        if (!kChoiceLetters.contains(m_drafts[i].correct))
            refused << QStringLiteral("問%1: 正解を選んでください").arg(m_read.questions[i].number);
    }
    if (drafts.isEmpty()) {
        messages::warning(this, QStringLiteral("取り込む問題がありません。一覧の「取込」に印を付けてください。"));
        return;
    }
    Database *db = m_session.database();
    if (!db) {
        messages::critical(this, QStringLiteral("学習データが開かれていないため取り込めません。"));
        return;
    }
    // p.draft is an index into drafts, which holds just the ticked questions: with question 1
    // unticked, index 0 is question 2. The number is therefore taken from drafts and not from
    // m_read.
    guarded(this, [&] {
        // The bank's checks on every draft before anything is written.
        for (const editor::DraftProblems &p : editor::checkDrafts(*db, drafts, pngProblem))
            for (const editor::FieldProblem &f : p.problems)
                refused << QStringLiteral("問%1: %2 %3").arg(drafts[p.draft].number).arg(f.field, f.reason);
        // One refused question holds back the whole import, so the bank does not receive part of a
        // paper. The return leaves just the lambda.
        if (!refused.isEmpty()) {
            messages::warning(this, QStringLiteral("取り込んでいません。次の問題を直してください。\n") + refused.join(u'\n'));
            return;
        }
        const BankSummary summary = m_session.importQuestions(drafts);
        // Replaced only after importQuestions has returned, so a failed import leaves the earlier
        // list for the study button.
        m_imported.clear();
        for (const BankQuestion &d : std::as_const(drafts))
            m_imported << d.id;
        QString text = QStringLiteral("%1問を取り込みました（追加 %2問、更新 %3問、変更なし %4問）。")
                           .arg(drafts.size())
                           .arg(summary.added)
                           .arg(summary.changed)
                           .arg(summary.unchanged);
        if (!summary.keptEdited.isEmpty())
            text += QStringLiteral(" 編集済みの %1問は編集した内容のままです。").arg(summary.keptEdited.size());
        ui->lblPdfStatus->setText(text);
        ui->btnPdfStudy->setEnabled(true);
    }, QStringLiteral("問題は取り込まれていません。"));
}

void PdfImportDialog::studyImported()
{
    if (m_imported.isEmpty())
        return;
    // The dialog closes only when the selection was applied. On failure it stays open, and the
    // learner can try again.
    if (guarded(this, [&] { m_session.applySelection(selection::byIds(m_imported)); })) {
        emit studyWanted();
        // The paper is in: the study page is what the learner turns to.
        close();
    }
}

} // namespace mirevo
