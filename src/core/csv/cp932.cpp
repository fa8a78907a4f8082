#include "core/csv/cp932.h"

#include "core/storage/database.h"

#include <QList>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace mirevo::csv {

namespace {

iconv_t converter(void *cd)
{
    return static_cast<iconv_t>(cd);
}

// What stands in for a character the code page cannot hold: the plain digit for a subscript or
// superscript digit (formulas such as log₂n and 10⁶ in key points), '?' for anything else.
char standIn(char32_t u)
{
    if (u >= 0x2080 && u <= 0x2089) // ₀ … ₉
        return char('0' + (u - 0x2080));
    if (u == 0x2070) // ⁰
        return '0';
    if (u >= 0x2074 && u <= 0x2079) // ⁴ … ⁹
        return char('0' + (u - 0x2070));
    switch (u) { // ¹ ² ³ sit in Latin-1
    case 0x00b9:
        return '1';
    case 0x00b2:
        return '2';
    case 0x00b3:
        return '3';
    default:
        return '?';
    }
}

void grow(QByteArray &out, char *&dst, size_t &left)
{
    const qsizetype used = dst - out.data();
    out.resize(out.size() * 2 + 16);
    dst = out.data() + used;
    left = size_t(out.size() - used);
}

} // namespace

// glibc's CP932 converter maps the characters that Windows maps differently from Shift_JIS (U+2212,
// U+301C, U+2016, U+2014, U+00A2, U+00A3, U+00AC) the way Windows does; the tests pin each of them.
Cp932Encoder::Cp932Encoder() : m_cd(iconv_open("CP932", "UTF-32LE")) {}

Cp932Encoder::~Cp932Encoder()
{
    if (converter(m_cd) != iconv_t(-1))
        iconv_close(converter(m_cd));
}

QByteArray Cp932Encoder::encode(const QString &text) const
{
    const iconv_t cd = converter(m_cd);
    if (cd == iconv_t(-1))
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
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Not in the code page: its stand-in, then go on. The input is UTF-32LE, one character per
            // four bytes.
            const auto *bytes = reinterpret_cast<const unsigned char *>(src);
            const char32_t u = char32_t(bytes[0]) | char32_t(bytes[1]) << 8 | char32_t(bytes[2]) << 16
                             | char32_t(bytes[3]) << 24;
            if (dstLeft < 1)
                grow(out, dst, dstLeft);
            *dst++ = standIn(u);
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

QByteArray toCp932(const QString &text)
{
    return Cp932Encoder().encode(text);
}

} // namespace mirevo::csv
