/*
 * Runs an import from two PDF files to questions ready for review, and cuts a single figure again
 * on demand. The booklet and the answers are read, joined into a paper, turned into questions,
 * given IDs and last given their figure images. The first failing step ends the import with its
 * error and the file it concerns.
 */
#include "core/pdfimport/paperimport.h"

#include "core/pdfimport/pdfreadprocess.h"

namespace mirevo::pdfimport {

PaperImport importPaper(const QString &booklet, const QString &answers, const CategoryGuesser &guesser, Database *db)
{
    PaperImport result;
    result.bookletFile = booklet;
    result.answersFile = answers;
    auto fail = [&](const QString &file, const QString &error) {
        // Clearing the questions keeps a failed import from handing over a part of them.
        result.error = error;
        result.errorFile = file;
        result.questions.clear();
        return result;
    };
    const ReadResult bookletRead = readPdf(booklet);
    if (!bookletRead.ok())
        return fail(booklet, bookletRead.error);
    const ReadResult answersRead = readPdf(answers);
    if (!answersRead.ok())
        return fail(answers, answersRead.error);
    result.paper = readPaper(*bookletRead.document, *answersRead.document);
    if (!result.paper.ok())
        return fail(result.paper.errorInAnswers ? answers : booklet, result.paper.error);
    result.questions = importedQuestions(result.paper, guesser);
    assignIds(result.questions, result.paper.name.examName(), db);

    QList<Cut> cuts;
    // Position k here names the question that cut k belongs to, since questions without a figure
    // have no cut.
    QList<qsizetype> withFigure;
    for (qsizetype i = 0; i < result.questions.size(); ++i) {
        if (result.questions[i].figure.isValid()) {
            // The margin of 2 goes only into the cut; the stored figure box stays as found.
            cuts.append({result.questions[i].figure.page, result.questions[i].figure.box.adjusted(-2, -2, 2, 2)});
            withFigure.append(i);
        }
    }
    const CutResult cut = cutPdf(booklet, cuts, kFigureDpi);
    if (!cut.ok())
        return fail(booklet, cut.error);
    for (qsizetype k = 0; k < withFigure.size(); ++k)
        result.questions[withFigure[k]].figurePng = cut.pngs[k];
    return result;
}

bool recutFigure(const QString &booklet, ImportedQuestion &q, QString *error)
{
    // No valid place means no figure: dropping the image is a success, not an error.
    if (!q.figure.isValid()) {
        q.figurePng.clear();
        return true;
    }
    const CutResult cut = cutPdf(booklet, {{q.figure.page, q.figure.box}}, kFigureDpi);
    if (!cut.ok()) {
        // The earlier image is left in place on failure.
        if (error)
            *error = cut.error;
        return false;
    }
    q.figurePng = cut.pngs.value(0);
    return true;
}

} // namespace mirevo::pdfimport
