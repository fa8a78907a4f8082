/*
 * Turns CSV text into rows keyed by field name. The header is matched against the field rules
 * first and gives one entry per column; each later record is then read through those entries by
 * position. Faults go into the shared problem list, and reading continues wherever the rest still
 * makes sense.
 */
#include "core/bank/bankcsv.h"

#include "core/csv/csvreader.h"

#include <QSet>

#include <algorithm>

namespace mirevo::bankfile {

QList<RawRow> readCsvRows(Problems &problems, const QString &text)
{
    QList<RawRow> rows;
    const csv::CsvText parsed = csv::parseCsv(text);
    if (parsed.unclosedQuoteLine > 0)
        problems.add(parsed.unclosedQuoteLine, QStringLiteral("引用符 \" で始まったセルが閉じていません"));
    const QList<csv::CsvRecord> &records = parsed.records;
    if (records.isEmpty()) {
        problems.add(1, QStringLiteral("見出しの行がありません"));
        return rows;
    }
    const csv::CsvRecord &header = records.first();
    // Parallel to the header cells: an ignored column keeps a null entry, so later columns do not
    // shift.
    QList<const FieldRule *> columns;
    QSet<QString> seen;
    for (const QString &rawName : header.cells) {
        const QString name = rawName.trimmed();
        const FieldRule *rule = findField(name);
        if (!rule && !name.isEmpty())
            problems.add(header.line, unknownFieldReason(name));
        if (rule && seen.contains(rule->name)) {
            problems.add(header.line, QStringLiteral("列「%1」が二つあります").arg(rule->name));
            // The first of two equal columns stays in use; the second is ignored after its report.
            rule = nullptr;
        }
        if (rule)
            seen.insert(rule->name);
        columns.append(rule);
    }
    for (const FieldRule &rule : fieldRules()) {
        if (rule.required && !seen.contains(rule.name))
            problems.add(header.line, QStringLiteral("列「%1」がありません").arg(rule.name));
    }
    for (qsizetype r = 1; r < records.size(); ++r) {
        const csv::CsvRecord &record = records[r];
        // Spreadsheets often save rows that are empty but for the separators.
        if (std::all_of(record.cells.begin(), record.cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        // With a cell too many or too few, positions no longer tell which field a cell belongs to,
        // so the record is dropped whole.
        if (record.cells.size() != columns.size()) {
            problems.add(record.line, QStringLiteral("セルの数が見出しと違います (見出しは %1 列、この行は %2 列)")
                                          .arg(columns.size())
                                          .arg(record.cells.size()));
            continue;
        }
        RawRow row;
        row.line = record.line;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // An empty cell is left out, the same as a field that is absent.
            if (!columns[c] || record.cells[c].isEmpty())
                continue;
            row.fields.insert(columns[c]->name, RawValue{RawValue::Text, record.cells[c], 0, record.line});
        }
        rows.append(row);
    }
    return rows;
}

} // namespace mirevo::bankfile
