#include "core/stats/csv.h"

#include "core/storage/diskspace.h"

#include <QFile>
#include <QSaveFile>

#include <iconv.h>

#include <cerrno>

namespace mirevo::stats {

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

// glibc's CP932 converter maps the characters that Windows maps differently from Shift_JIS (U+2212,
// U+301C, U+2016, U+2014, U+00A2, U+00A3, U+00AC) the way Windows does; the tests pin each of them.
class Cp932Encoder
{
public:
    Cp932Encoder() : m_cd(iconv_open("CP932", "UTF-32LE")) {}
    ~Cp932Encoder()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Cp932Encoder(const Cp932Encoder &) = delete;
    Cp932Encoder &operator=(const Cp932Encoder &) = delete;

    QByteArray encode(const QString &text) const
    {
        if (m_cd == iconv_t(-1))
            throw DbError(QStringLiteral("CP932 の変換器を開けません"));
        // Lone surrogates become U+FFFD here, which the code page cannot hold either.
        const QList<uint> units = text.toUcs4();
        QByteArray in(reinterpret_cast<const char *>(units.constData()), units.size() * 4);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            for (qsizetype i = 0; i < in.size(); i += 4)
                std::reverse(in.begin() + i, in.begin() + i + 4);
        }
        QByteArray out(units.size() * 2 + 16, Qt::Uninitialized);
        char *src = in.data();
        size_t srcLeft = size_t(in.size());
        char *dst = out.data();
        size_t dstLeft = size_t(out.size());
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
                break;
            if (errno == EILSEQ || errno == EINVAL) {
                // Not in the code page: the code page's default character, then go on.
                if (dstLeft < 1)
                    grow(out, dst, dstLeft);
                *dst++ = '?';
                --dstLeft;
                src += 4;
                srcLeft -= 4;
            } else if (errno == E2BIG) {
                grow(out, dst, dstLeft);
            } else {
                throw DbError(QStringLiteral("CP932 への変換に失敗しました"));
            }
        }
        out.truncate(dst - out.data());
        return out;
    }

private:
    static void grow(QByteArray &out, char *&dst, size_t &left)
    {
        const qsizetype used = dst - out.data();
        out.resize(out.size() * 2 + 16);
        dst = out.data() + used;
        left = size_t(out.size() - used);
    }

    iconv_t m_cd;
};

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

QByteArray toCp932(const QString &text)
{
    return Cp932Encoder().encode(text);
}

CsvError::CsvError(Kind kind, const QString &path, const QString &reason, DbFault fault)
    : DbError(path + QStringLiteral(": ") + reason, fault, path), m_kind(kind), m_path(path), m_reason(reason)
{
}

bool writeCsv(const QString &path, const QString &header, const CsvRows &rows, const CsvProgress &progress)
{
    // The whole file goes to a temporary file beside the target, which replaces the target only when
    // every byte was written.
    QSaveFile file(path);
    qint64 bytesOut = 0;
    // The file system says "no space left" while writing, but a failed commit reports no reason of its
    // own: a disk left with less room than the file needed is a full disk.
    auto failure = [&](CsvError::Kind kind) {
        const bool full = file.error() == QFileDevice::ResourceError || diskspace::looksFull(path, bytesOut);
        // A short write leaves the device's own "unknown error": no reason at all says as much.
        const QString reason = file.errorString() == QFile().errorString() ? QString() : file.errorString();
        return CsvError(kind, path, reason, full ? DbFault::DiskFull : DbFault::Other);
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failure(CsvError::Kind::Open);
    const Cp932Encoder encoder;
    auto flush = [&](QString &chunk) {
        const QByteArray bytes = encoder.encode(chunk);
        bytesOut += bytes.size();
        if (file.write(bytes) != bytes.size())
            throw failure(CsvError::Kind::Write);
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
    // The last bytes still sit in the file's buffer: commit() writes them while closing but does not
    // see that fail (a short write on a full disk), so they are written and checked here first.
    if (!file.flush()) {
        const CsvError error = failure(CsvError::Kind::Write);
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw failure(CsvError::Kind::Write);
    return true;
}

} // namespace mirevo::stats
