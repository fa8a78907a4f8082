#pragma once

#include <QByteArray>
#include <QString>

namespace mirevo::csv {

// The text in Windows code page 932 as Windows writes it for Japanese users (U+2212 as 81 7C, U+301C as
// 81 60, ...), without a byte-order mark. The code page has no subscript or superscript digits: "log₂n"
// and "10⁶" are written "log2n" and "106", so a formula keeps its digits; every other character the
// code page cannot hold becomes '?'.
QByteArray toCp932(const QString &text);

// The same conversion, keeping the converter open for many chunks of one file.
class Cp932Encoder
{
public:
    Cp932Encoder();
    ~Cp932Encoder();
    Cp932Encoder(const Cp932Encoder &) = delete;
    Cp932Encoder &operator=(const Cp932Encoder &) = delete;

    // Throws DbError when the system has no CP932 converter.
    QByteArray encode(const QString &text) const;

private:
    void *m_cd;
};

} // namespace mirevo::csv
