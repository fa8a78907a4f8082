#pragma once

#include "core/bank/bank.h"

#include <QHash>
#include <QList>
#include <QString>

namespace mirevo::bankfile {

// What the JSON and CSV readers share: the fields a row may have, a row's values as read from the file
// before any check, and the problems found so far.

enum class Kind { WholeNumber, ShortText, LongText, Figure };

struct FieldRule
{
    QString name; // the spelling used in the database and in messages
    Kind kind;
    bool required;
};

// The fields of a bank row, in the order of the question table.
const QList<FieldRule> &fieldRules();
// Field names are case-insensitive, like the table's columns: "id" and "ID" are the same field. nullptr
// for a name that is no field.
const FieldRule *findField(const QString &name);
// Why a name is no field: one of the learner's own fields, or unknown (with the names that are fields).
QString unknownFieldReason(const QString &name);

// A field's value as read from the file, before any check.
struct RawValue
{
    enum Type { Text, Number, Other } type = Text;
    QString text;
    double number = 0;
    int line = 0;
};

struct RawRow
{
    int line = 0;
    QHash<QString, RawValue> fields; // by FieldRule::name; absent and empty values are left out
};

// The problems found in one bank file.
struct Problems
{
    QString file;
    QList<BankProblem> list;

    void add(int line, const QString &reason) { list.append({file, line, reason}); }
};

} // namespace mirevo::bankfile
