#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace mirevo {

class Database;

// A question bank is a folder with one UTF-8 file of questions, "bank.json" or "bank.csv", and the PNG
// figures that its rows name by path relative to the folder. docs/bank-format.md describes it for the
// people who write banks; this is the reader, the checks and the writer behind the mirevo-bank tool.

inline const QString kBankJsonFile = QStringLiteral("bank.json");
inline const QString kBankCsvFile = QStringLiteral("bank.csv");

// One thing wrong with a bank, at the line of the bank file where it is (0 when it concerns the file as a
// whole, e.g. a missing file).
struct BankProblem
{
    QString file;
    int line = 0;
    QString reason;

    // "file:line: reason", the form editors and terminals turn into a link.
    QString text() const;
};

// One checked question: the bank fields of the question table, figures already read as PNG bytes
// (empty when the question has none).
struct BankQuestion
{
    QString file;
    int line = 0;

    qint64 id = 0;
    QString examName;
    int number = 0;
    int categoryNumber = 0;
    QString category;
    QString categoryMain;
    QString keyword;
    QString questState;
    QString questFigName;
    QByteArray questFig;
    QString answer;
    QString correct;
    QString explainState;
    QString explainFigName;
    QByteArray explainFig;
    QString point;
};

struct Bank
{
    QString file; // the bank file that was read (or looked for)
    QList<BankQuestion> questions;
    // Every problem found, in file order. A bank with any problem must not be written at all.
    QList<BankProblem> problems;

    bool ok() const { return problems.isEmpty(); }
};

// A figure file larger than this is refused before it is read: figures are shown in a panel about 630 ×
// 320 pixels, and every byte of them is stored in the learner's database.
constexpr qint64 kMaxFigureBytes = 4 * 1024 * 1024;
// Nor may a figure decode to more pixels a side than this (a small file can hold a huge image).
constexpr int kMaxFigureSide = 4096;

// Why a figure file's bytes do not decode as a PNG image; empty when they do. The storage layer has no
// image decoder of its own: the tool passes the one the study page shows figures with.
using ImageCheck = std::function<QString(const QByteArray &bytes)>;

// Called now and then during long steps: what is being done, how far, of how many.
using BankProgress = std::function<void(const QString &step, int done, int total)>;

// Reads a bank folder and checks every row: the field values against the fixed exam names and category
// table, IDs unique, the correct choice one of ア イ ウ エ, every named figure present and decoded by imageCheck.
// Problems are collected, not thrown, so that one run reports all of them.
Bank readBank(const QString &folder, const ImageCheck &imageCheck, const BankProgress &progress = {});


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
