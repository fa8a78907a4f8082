#pragma once

#include "core/bank/bank.h"
#include "core/pdfimport/categoryguess.h"
#include "core/pdfimport/paperlayout.h"

#include <QHash>

namespace mirevo {
class Database;
}

namespace mirevo::pdfimport {

// Why a question needs the learner's eye before it is stored.
enum Flag {
    NotFourChoices = 1,
    NoAnswer = 2,
    HasFigure = 4,
    AcrossPages = 8,
    UnsureCategory = 16,
};

// One question of a paper being brought in: what was read, and the fields the learner may change.
struct ImportedQuestion
{
    FoundQuestion found;
    CategoryGuess guess;

    qint64 id = 0;
    int number = 0;
    QString text;
    QStringList choices;
    QString correct;
    int categoryNumber = 0;
    int suggestedCategory = 0; // what the suggestion set; a learner's other choice clears the flag
    Figure figure;        // where on the page the figure is cut from
    QByteArray figurePng; // the cut figure, empty when none
    bool confirmed = true;

    int flags() const;
};

// The flags' texts, e.g. "選択肢が4つではありません（3つ）".
QStringList flagReasons(const ImportedQuestion &q);

// The questions of a read paper with their categories suggested and the read values as the fields.
QList<ImportedQuestion> importedQuestions(const Paper &paper, const CategoryGuesser &guesser);

// The classified questions of a database or of a bank, to suggest categories from.
void addClassified(CategoryGuesser &guesser, Database &db);
void addClassified(CategoryGuesser &guesser, const QList<BankQuestion> &questions);

// The ID each question is stored under: the question with the same exam and number when the database
// already has one (importing a paper again updates it), otherwise a new one made from exam and number
// (2023年プロマネ2 問5 → 20232005), or the next free ID when that is taken.
void assignIds(QList<ImportedQuestion> &questions, const QString &examName, Database *db);

// The bank question a confirmed question becomes, with its source line.
BankQuestion bankQuestion(const ImportedQuestion &q, const PaperName &name);

// Writes bank.json and figures/ into folder (created; it must be empty or missing). Throws DbError with a
// Japanese text when it cannot.
void writeBankFolder(const QString &folder, const QList<ImportedQuestion> &questions, const PaperName &name);

} // namespace mirevo::pdfimport
