#include "core/storage/timetext.h"

#include <QRegularExpression>

namespace mirevo::timetext {

namespace {
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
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
    return QDate::fromString(stored.left(10), kDate);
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
    const QDate d = readDate(stored);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

namespace {
// A stored date-time in a display format; a stored date alone shows as the date.
QString dateTimeAs(const QString &stored, const QString &format)
{
    const QDateTime dt = QDateTime::fromString(stored.left(19), kDateTime);
    return dt.isValid() ? dt.toString(format) : showDate(stored);
}
} // namespace

QString showDateTime(const QString &stored)
{
    return dateTimeAs(stored, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString showTime(const QString &stored)
{
    const int s = readTimeSeconds(stored);
    return s < 0 ? QString() : storeTime(s);
}

QString regionalDateTime(const QString &stored)
{
    return dateTimeAs(stored, QStringLiteral("yyyy/MM/dd H:mm:ss"));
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
