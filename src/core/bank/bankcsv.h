#pragma once

#include "core/bank/bankrows.h"

namespace mirevo::bankfile {

// The rows of a bank.csv as a spreadsheet saves it: a header row of field names, then one question per
// record. Every cell is a text; rows empty but for their separators are skipped.
QList<RawRow> readCsvRows(Problems &problems, const QString &text);

} // namespace mirevo::bankfile
