#pragma once

#include "core/storage/database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace mirevo::csv {

// One CSV line, without its line end, from value texts. A value holding a comma, a double quote or any
// character from code 1 to 32 (control characters, line breaks, tab, the ordinary space) is written in
// double quotes with its quotes doubled; any other value, an empty one included, is written as it is.
// Characters above code 255 (the full-width space, "×" is 215) never cause quotes.
QString commaTextRow(const QStringList &values);

// A CSV file that could not be written: the file (DbError::path(), so that a handler catching any
// DbError names it too) and the file system's reason.
class CsvError : public DbError
{
public:
    enum class Kind { Open, Write };
    CsvError(Kind kind, const QString &path, const QString &reason);
    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

// Fills the next row's values; false when there are no more rows.
using CsvRows = std::function<bool(QStringList &values)>;
// Told the number of rows written so far, now and then; returning false cancels the export.
using CsvProgress = std::function<bool(qint64 written)>;

// Writes the header line and one comma-text row per row, every line ending in CR LF, in code page 932
// (cp932.h). The file appears only when everything was written: a cancelled or failed export leaves no
// partial file, and a file of that name that existed before stays as it was. Returns false when cancelled;
// throws CsvError when the file cannot be written, and DbError when reading the rows fails.
bool writeCsv(const QString &path, const QString &header, const CsvRows &rows, const CsvProgress &progress = {});

} // namespace mirevo::csv
