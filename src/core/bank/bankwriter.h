#pragma once

#include "core/bank/bank.h"

namespace mirevo {

class Database;

struct BankSummary
{
    int added = 0;      // new IDs
    int changed = 0;    // existing IDs whose bank fields differed
    int unchanged = 0;  // existing IDs already equal to the bank
    QList<qint64> kept; // IDs in the database that the bank no longer has: kept with their history
};

// Writes checked questions in one transaction: a new ID is added, an existing one gets the bank's fields.
// The learner's fields (HANTEI, CKMARK, study_date), the answer record and the run log are never touched,
// and no question is deleted, since its answers refer to it.
BankSummary writeBank(Database &db, const QList<BankQuestion> &questions, const BankProgress &progress = {});

// A new database file with the whole schema and these questions. Refuses an existing file (it holds a
// learner's history); when writing fails, the half-made file is removed again.
BankSummary createBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress = {});
// A learner's first database, made from a bank folder (the sample bank on the first start), with the
// folders above it made as needed. A bank with problems writes nothing: the error lists them.
BankSummary createDatabaseFromBank(const QString &path, const QString &bankFolder, const ImageCheck &imageCheck);
// The learner's existing database brought up to this bank (see writeBank).
BankSummary updateBankDatabase(const QString &path, const QList<BankQuestion> &questions,
                               const BankProgress &progress = {});

} // namespace mirevo
