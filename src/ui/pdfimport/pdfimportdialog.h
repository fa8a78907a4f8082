#pragma once

#include "core/pdfimport/paperimport.h"

#include <QDialog>
#include <QHash>
#include <QImage>

#include <memory>

namespace Ui {
class PdfImportDialog;
}

class QThread;

namespace mirevo {

class StudySession;

// "過去問PDFの取り込み": the learner picks a booklet and its answer list; the questions found are listed
// with what to check, beside the page they are on (their area outlined) and the editor's fields. Nothing
// is written until 取り込む, which stores every question ticked in one transaction through the bank's
// checks; the same paper brought in again updates its questions (matched by exam and number) and keeps
// their history and the learner's own edits.
class PdfImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PdfImportDialog(StudySession &session, QWidget *parent = nullptr);
    ~PdfImportDialog() override;

    Ui::PdfImportDialog *form() const { return ui.get(); }
    // The two files, as if picked in the file dialogs.
    void setFiles(const QString &booklet, const QString &answers);
    // Reading runs on a thread of its own (the PDFs themselves in the reader process); readFinished goes
    // out once the list shows what was found.
    bool reading() const { return m_thread != nullptr; }
    const QList<pdfimport::ImportedQuestion> &questions() const { return m_read.questions; }
    int currentPage() const { return m_page; }

    void btnPdfReadClick();
    void btnPdfImportClick();

signals:
    void readFinished();
    // The questions brought in are on the study page: show it.
    void studyWanted();

protected:
    // Closed while the files are read, the screen goes away at once and is deleted once the reading ends.
    void closeEvent(QCloseEvent *event) override;

private:
    void pickFile(bool booklet);
    void showRead();
    void fillRow(int row);
    void rowChanged();
    void keepCurrentDraft();
    void showPage(int page);
    void figureDrawn(const QRectF &points);
    void studyImported();

    StudySession &m_session;
    std::unique_ptr<Ui::PdfImportDialog> ui;
    pdfimport::PaperImport m_read;
    QList<BankQuestion> m_drafts; // the fields as the learner left them, one per question
    QList<bool> m_correctChosen;  // the learner picked the correct letter of a question the list had none for
    int m_current = -1;
    int m_page = -1;
    QHash<int, QImage> m_pages; // rendered pages, each when first shown
    QThread *m_thread = nullptr;
    bool m_closing = false;
    QList<qint64> m_imported;
    QString m_folder; // where the file dialogs open
};

} // namespace mirevo
