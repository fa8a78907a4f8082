// Prints what bringing in a past paper costs: a booklet of about 30 pages with 25 invented questions and its
// answer list, drawn as the tests draw them, read as the review screen reads them on a database of 5,000
// questions: the categories' index of the classified questions, both PDFs read in the reader process with
// the drawn regions found, the questions split and joined, the figures cut, the IDs given, and the first
// question's page rendered and decoded for the view; then the same in the real review screen, which is
// what the learner waits for.
//   build/bench/bench_pdfimport
#include "benchdb.h"
#include "pdfbooklet.h"

#include "core/pdfimport/paperimport.h"
#include "core/storage/clock.h"
#include "ui/app/tform1.h"
#include "ui/pdfimport/pdfimportdialog.h"
#include "ui/pdfimport/pdfpageview.h"
#include "core/pdfimport/pdfreadprocess.h"
#include "core/storage/database.h"
#include "timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimeZone>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirevo;
using namespace mirevo::pdfimport;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString booklet = dir.filePath(QStringLiteral("booklet.pdf"));
    const QString answers = dir.filePath(QStringLiteral("answers.pdf"));
    test::DrawnPaper paper = test::longPaper(25, 30);
    test::drawBooklet(booklet, paper);
    test::drawAnswers(answers, QStringLiteral("令和5年度 秋期 プロジェクトマネージャ試験 午前Ⅱ 解答例"), test::inventedAnswers(25));
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    bench::writeDatabase(path, 5000, 1000);
    // The review screen itself, in the real window: from 読み取る until the list and the first question's
    // page are shown.
    double screen = 0;
    {
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone("Asia/Tokyo")));
        TForm1 window(path, clock);
        window.show();
        QApplication::processEvents();
        screen = bench::millis([&] {
            auto *dialog = new PdfImportDialog(window.session(), &window);
            dialog->show();
            dialog->setFiles(booklet, answers);
            bool done = false;
            QObject::connect(dialog, &PdfImportDialog::readFinished, [&] { done = true; });
            dialog->btnPdfReadClick();
            while (!done)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QApplication::processEvents();
            if (dialog->findChild<QTableWidget *>(QStringLiteral("dbgPdfQuestions"))->rowCount() != 25
                || !dialog->findChild<PdfPageView *>(QStringLiteral("pdfPageView"))->hasPage())
                std::fprintf(stderr, "the review screen did not show the paper\n");
            delete dialog;
        }, 3);
    }
    auto db = Database::openExisting(path);

    CategoryGuesser guesser;
    PaperImport read;
    QImage page;
    const double index = bench::millis([&] {
        guesser = CategoryGuesser();
        addClassified(guesser, *db);
        guesser.guess(QStringLiteral("索引を作る")); // the index is built on the first suggestion
    }, 3);
    const double reading = bench::millis([&] { read = importPaper(booklet, answers, guesser, nullptr); }, 3);
    const double ids = bench::millis([&] { assignIds(read.questions, read.paper.name.examName(), db.get()); }, 3);
    const double shown = bench::millis([&] {
        const RenderResult r = renderPdf(booklet, read.questions.first().found.areas.first().page, 110);
        page = QImage::fromData(r.png, "PNG");
    }, 3);
    if (!read.ok() || page.isNull()) {
        std::fprintf(stderr, "reading failed: %s\n", qPrintable(read.error));
        return 1;
    }
    int figures = 0;
    for (const ImportedQuestion &q : std::as_const(read.questions))
        figures += q.figurePng.isEmpty() ? 0 : 1;
    std::printf("booklet of %d pages, %lld questions (%d figures), 5,000 questions in the database\n", paper.pages,
                qlonglong(read.questions.size()), figures);
    std::printf("  category index of the classified questions  %8.1f ms\n", index);
    std::printf("  both PDFs read, split, joined, figures cut  %8.1f ms\n", reading);
    std::printf("  IDs by exam and number                      %8.1f ms\n", ids);
    std::printf("  first page rendered for the view            %8.1f ms\n", shown);
    std::printf("  sum of the steps                            %8.1f ms\n", index + reading + ids + shown);
    std::printf("  the review screen, 読み取る until shown      %8.1f ms (target 3000 ms)\n", screen);
    return 0;
}
