#include "core/csv/csvwriter.h"

#include "core/csv/cp932.h"

#include <QSaveFile>

namespace mirevo::csv {

namespace {

bool needsQuotes(const QString &value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u >= 1 && u <= 32) || u == u',' || u == u'"')
            return true;
    }
    return false;
}

const QString kLineEnd = QStringLiteral("\r\n");
// Rows are encoded and written in chunks of about this many characters, and progress is told per chunk.
constexpr qsizetype kChunkChars = 64 * 1024;

} // namespace

QString commaTextRow(const QStringList &values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString &value = values[i];
        if (needsQuotes(value)) {
            line += u'"';
            line += QString(value).replace(u'"', QStringLiteral("\"\""));
            line += u'"';
        } else {
            line += value;
        }
    }
    return line;
}

CsvError::CsvError(Kind kind, const QString &path, const QString &reason)
    : DbError(path + QStringLiteral(": ") + reason, DbFault::Other, path), m_kind(kind), m_reason(reason)
{
}

bool writeCsv(const QString &path, const QString &header, const CsvRows &rows, const CsvProgress &progress)
{
    // The whole file goes to a temporary file beside the target, which replaces the target only when
    // every byte was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CsvError(CsvError::Kind::Open, path, file.errorString());
    const Cp932Encoder encoder;
    auto flush = [&](QString &chunk) {
        const QByteArray bytes = encoder.encode(chunk);
        if (file.write(bytes) != bytes.size())
            throw CsvError(CsvError::Kind::Write, path, file.errorString());
        chunk.clear();
    };

    QString chunk = header + kLineEnd;
    QStringList values;
    qint64 written = 0;
    // Writes what is collected; false when the learner cancels, and then nothing stays.
    auto flushAndGoOn = [&] {
        flush(chunk);
        if (progress && !progress(written)) {
            file.cancelWriting();
            return false;
        }
        return true;
    };
    try {
        while (rows(values)) {
            chunk += commaTextRow(values);
            chunk += kLineEnd;
            values.clear();
            ++written;
            if (chunk.size() >= kChunkChars && !flushAndGoOn())
                return false;
        }
        if (!flushAndGoOn())
            return false;
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw CsvError(CsvError::Kind::Write, path, file.errorString());
    return true;
}

} // namespace mirevo::csv
