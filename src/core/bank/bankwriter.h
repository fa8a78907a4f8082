#pragma once

#include "core/bank/bank.h"

#include <QSet>
#include <QSqlQuery>

namespace mirevo {

class Database;

struct BankSummary
{
    int added = 0;      // new IDs
    int changed = 0;    // existing IDs whose bank fields differed
    int unchanged = 0;  // existing IDs already equal to the bank
    QList<qint64> kept; // IDs in the database that the bank no longer has: kept with their history
    QList<qint64> keptEdited;     // questions the learner edited, left as the learner wrote them
    QList<qint64> replacedEdited; // questions the learner edited that took the bank's version
};

// What a bank update does with a question the learner edited in the program.
enum class EditedRule {
    Keep,    // the learner's version stays (the default)
    Replace, // the bank's version replaces it, and the question is the bank's again
};

// Writes the bank fields of questions, inside the caller's transaction, with statements prepared once.
class QuestionWriter
{
public:
    explicit QuestionWriter(Database &db);
    // A question whose ID is not in the table yet.
    void insert(const BankQuestion &q);
    // The bank fields of an existing question; false when they were already equal (nothing written).
    bool update(const BankQuestion &q);

private:
    QSqlQuery m_insert;
    QSqlQuery m_update;
    QSqlQuery m_current;
};

// The IDs of the questions the learner edited in the program.
QSet<qint64> editedQuestions(Database &db);

// Writes checked questions in one transaction: a new ID is added, an existing one gets the bank's fields
// unless the learner edited it (see EditedRule). The learner's fields (HANTEI, CKMARK, study_date), memos,
// the answer record and the run log are never touched, and no question is deleted, since its answers
// refer to it.
BankSummary writeBank(Database &db, const QList<BankQuestion> &questions, const BankProgress &progress = {},
                      EditedRule edited = EditedRule::Keep);

// A new database file with the whole schema and these questions. Refuses an existing file (it holds a
// learner's history); when writing fails, the half-made file is removed again.
BankSummary createBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress = {});
// A learner's first database, made from a bank folder (the sample bank on the first start), with the
// folders above it made as needed. A bank with problems writes nothing: the error lists them.
BankSummary createDatabaseFromBank(const QString &path, const QString &bankFolder, const ImageCheck &imageCheck);
// The learner's existing database brought up to this bank (see writeBank).
BankSummary updateBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress = {}, EditedRule edited = EditedRule::Keep);

} // namespace mirevo
