#pragma once

#include <QList>
#include <QString>

namespace mirevo {
class Database;
}

namespace mirevo::editor {

// What the bank list shows of a question: no long texts, no figures.
struct BankRow
{
    qint64 id = 0;
    QString exam;
    int number = 0;
    int categoryNumber = 0;
    QString category;
    QString keyword;
    qint64 answers = 0; // rows in the history
    bool unused = false; // set aside (使わない)
    bool edited = false; // edited in the program: a bank update keeps it
    bool hasMemo = false;
};

// Which questions the list shows; an empty exam, a category 0 or an empty text do not filter.
struct BankFilter
{
    QString exam;
    int categoryNumber = 0;
    QString text; // anywhere in the question, choices, explanation, key point, keyword or source
};

// The whole bank or the questions that pass the filter, by exam (past papers newest first, the
// learner's own after them) and number, then ID.
QList<BankRow> bankRows(Database &db, const BankFilter &filter);

} // namespace mirevo::editor
