/*
 * Splits CSV text in one pass over its characters, where commas and line breaks end cells and
 * records only outside quotes, but line feeds are counted in both states.
 */
#include "core/csv/csvreader.h"

namespace mirevo::csv {

CsvText parseCsv(const QString &text)
{
    CsvText result;
    CsvRecord record{1, {}};
    QString cell;
    bool quoted = false;
    // Stays true after a closing quote, so "a"b reads as ab and a later quote in that cell is
    // ordinary.
    bool cellStarted = false;
    int line = 1;
    auto endCell = [&] {
        record.cells.append(cell);
        cell.clear();
        cellStarted = false;
    };
    auto endRecord = [&](int nextLine) {
        endCell();
        result.records.append(record);
        record = CsvRecord{nextLine, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == u'"' && !cellStarted) {
            quoted = true;
            cellStarted = true;
            // Provisional: kept only if the text ends inside this cell.
            result.unclosedQuoteLine = line;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        } else if (c == u'\n') {
            ++line;
            endRecord(line);
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (!quoted)
        result.unclosedQuoteLine = 0;
    // Text ending in "a," still gets its empty second cell, because the first is already in the
    // record; after a final line break both tests fail.
    if (cellStarted || !record.cells.isEmpty())
        endRecord(line);
    return result;
}

} // namespace mirevo::csv
