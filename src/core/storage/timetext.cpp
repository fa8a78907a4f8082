#include "core/storage/timetext.h"

#include <QRegularExpression>

namespace mirevo::timetext {

namespace {
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The whole number written by the digits at [from, from + count), -1 when any of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    if (text.size() < from + count)
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The stored texts are read by hand rather than through QDateTime: a date-time in local time looks the
// zone up on every conversion, which made an export of 100,000 answers take seconds.
QDate dateOf(QStringView stored)
{
    if (stored.size() < 10 || stored[4] != u'-' || stored[7] != u'-')
        return {};
    const int y = digitsAt(stored, 0, 4), m = digitsAt(stored, 5, 2), d = digitsAt(stored, 8, 2);
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}
} // namespace

QString storeDate(const QDate &date)
{
    return date.toString(kDate);
}

QString storeDateTime(const QDateTime &dateTime)
{
    return dateTime.toString(kDateTime);
}

QString storeTime(int seconds)
{
    seconds %= 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QDate readDate(const QString &stored)
{
    return dateOf(stored);
}

QDateTime readDateTime(const QString &stored)
{
    QDateTime dt = QDateTime::fromString(stored.left(19), kDateTime);
    if (!dt.isValid())
        dt = QDateTime(readDate(stored), QTime(0, 0));
    return dt;
}

int readTimeSeconds(const QString &text)
{
    // The stored "hh:nn:ss" directly; other spellings through the pattern.
    if (text.size() == 8 && text[2] == u':' && text[5] == u':') {
        const int h = digitsAt(text, 0, 2), n = digitsAt(text, 3, 2), s = digitsAt(text, 6, 2);
        if (h >= 0 && n >= 0 && s >= 0)
            return h > 23 || n > 59 || s > 59 ? -1 : h * 3600 + n * 60 + s;
    }
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return -1;
    const int h = m.captured(1).toInt(), n = m.captured(2).toInt(), s = m.captured(3).toInt();
    if (h > 23 || n > 59 || s > 59)
        return -1;
    return h * 3600 + n * 60 + s;
}

QString showDate(const QString &stored)
{
    if (!dateOf(stored).isValid())
        return {};
    return stored.left(4) + u'/' + stored.mid(5, 2) + u'/' + stored.mid(8, 2);
}

namespace {
// A stored date-time as yyyy/MM/dd and the time, the hour with or without its leading zero; a stored date
// alone (or with an unreadable time) shows as the date.
QString dateTimeAs(const QString &stored, bool hourWithZero)
{
    const QString date = showDate(stored);
    if (date.isEmpty() || stored.size() < 19 || stored[10] != u' ' || stored[13] != u':' || stored[16] != u':')
        return date;
    const int h = digitsAt(stored, 11, 2), n = digitsAt(stored, 14, 2), s = digitsAt(stored, 17, 2);
    if (h < 0 || n < 0 || s < 0 || h > 23 || n > 59 || s > 59)
        return date;
    return date + u' ' + (hourWithZero ? stored.mid(11, 2) : QString::number(h)) + stored.mid(13, 6);
}
} // namespace

QString showDateTime(const QString &stored)
{
    return dateTimeAs(stored, true);
}

QString showTime(const QString &stored)
{
    const int s = readTimeSeconds(stored);
    return s < 0 ? QString() : storeTime(s);
}

QString regionalDateTime(const QString &stored)
{
    return dateTimeAs(stored, false);
}

QString regionalTime(const QString &stored)
{
    const int s = readTimeSeconds(stored);
    if (s < 0)
        return {};
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace mirevo::timetext
