#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace mirevo::csv {

// One record of a CSV text: its cells and the line of the text it starts on (from 1).
struct CsvRecord
{
    int line = 0;
    QStringList cells;

    bool operator==(const CsvRecord &) const = default;
};

struct CsvText
{
    QList<CsvRecord> records;
    // The line where a quoted cell starts that is never closed (the rest of the text is then that
    // cell); 0 when every quote is closed.
    int unclosedQuoteLine = 0;
};

// CSV as spreadsheets save it (RFC 4180): comma-separated cells, records ended by LF or CR LF; a cell in
// double quotes may hold commas, line breaks and doubled quotes, which is why a record's line is kept (a
// record after a cell of three lines starts three lines further on). A quote inside an unquoted cell is
// an ordinary character. A line break at the end of the text ends the last record; it starts none.
CsvText parseCsv(const QString &text);

} // namespace mirevo::csv
