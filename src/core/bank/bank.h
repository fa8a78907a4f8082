#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace mirevo {

// A question bank is a folder with one UTF-8 file of questions, "bank.json" or "bank.csv", and the PNG
// figures that its rows name by path relative to the folder. docs/bank-format.md describes it for the
// people who write banks; bankreader.h reads and checks one, bankwriter.h writes it into a database.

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
    // Where the question came from (a paper and its number, a book's page), shown small under it.
    QString source;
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

// Why a figure file's bytes do not decode as a PNG image; empty when they do (pngProblem in pngcheck.h;
// tests pass their own).
using ImageCheck = std::function<QString(const QByteArray &bytes)>;

// Called now and then during long steps: what is being done, how far, of how many.
using BankProgress = std::function<void(const QString &step, int done, int total)>;

} // namespace mirevo
