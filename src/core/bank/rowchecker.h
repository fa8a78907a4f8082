#pragma once

#include "core/bank/bankrows.h"

#include <QDir>
#include <QHash>

#include <optional>

namespace mirevo::bankfile {

// Checks the rows of one bank file, one at a time and in file order, and makes each good row a question:
// values against the fixed exam names and category table, IDs unique across the file, the four choices
// and the correct one, every named figure inside the folder and decoded by the image check. Each fault
// goes to problems at the line of its value.
class RowChecker
{
public:
    // numbersAreNumbers: the bank file has a number type (JSON), so a number written as a text is a fault;
    // a spreadsheet's CSV has text cells only.
    RowChecker(Problems &problems, const QDir &folder, const ImageCheck &imageCheck, bool numbersAreNumbers);

    // The question of this row; nullopt when any of its values is at fault.
    std::optional<BankQuestion> check(const RawRow &row);

private:
    const FieldRule &rule(const QString &name) const;
    int lineOf(const QString &name) const;
    void fail(const QString &name, const QString &reason);
    // The value when present; reports a missing required field.
    const RawValue *value(const QString &name);

    std::optional<qint64> wholeNumber(const QString &name, qint64 minimum);
    QString text(const QString &name);
    QString shortText(const QString &name);
    QString longText(const QString &name);
    void checkAnswerLines(const QString &answer);
    QByteArray figure(const QString &name, QString *figureName);
    bool insideFolder(const QFileInfo &info) const;

    Problems &m_problems;
    QDir m_folder;
    const ImageCheck &m_imageCheck;
    bool m_numbersAreNumbers = false;
    // Each figure file is read and checked once however many rows name it: its bytes (empty when at
    // fault) and its problem, by cleaned path.
    QHash<QString, QByteArray> m_figures;
    QHash<QString, QString> m_figureProblems;
    QHash<qint64, int> m_idLines; // the line of each ID seen so far
    const RawRow *m_row = nullptr;
    bool m_ok = true;
};

} // namespace mirevo::bankfile
