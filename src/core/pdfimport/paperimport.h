#pragma once

#include "core/pdfimport/importedpaper.h"

namespace mirevo::pdfimport {

// Figures are cut from the page at this resolution: twice the screen's, sharp in the study page's panel.
constexpr double kFigureDpi = 144;

// A booklet and its answer list read, joined and made ready for review, or why not.
struct PaperImport
{
    QString bookletFile;
    QString answersFile;
    Paper paper;
    QList<ImportedQuestion> questions;
    QString error;     // Japanese, for the learner; empty when the files were read
    QString errorFile; // the file the error concerns
    bool ok() const { return error.isEmpty(); }
};

// Reads both files (each in the reader process), splits the booklet into questions, joins the answers,
// suggests categories with guesser, gives IDs (db may be null: see assignIds) and cuts the figures.
PaperImport importPaper(const QString &booklet, const QString &answers, const CategoryGuesser &guesser, Database *db);

// Cuts q's figure again from the booklet (after the learner moved it); false with error when it cannot.
bool recutFigure(const QString &booklet, ImportedQuestion &q, QString *error);

} // namespace mirevo::pdfimport
