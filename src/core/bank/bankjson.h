#pragma once

#include "core/bank/bankrows.h"

#include <QByteArray>

namespace mirevo::bankfile {

// The rows of a bank.json ({"format": "mirevo-bank", "version": 1, "questions": [ … ]}), each value with
// its line; what is not of that form goes to problems. text is bytes decoded (already checked UTF-8).
QList<RawRow> readJsonRows(Problems &problems, const QByteArray &bytes, const QString &text);

} // namespace mirevo::bankfile
