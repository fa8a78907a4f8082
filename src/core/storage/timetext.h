#pragma once

#include <QDateTime>
#include <QString>

namespace mirevo {

// How dates and times are stored in the database (ISO text, local wall-clock time, no zone), and how the
// learner sees them (Japanese short date yyyy/MM/dd and long time HH:mm:ss).
namespace timetext {

QString storeDate(const QDate &date);              // 2024-05-01
QString storeDateTime(const QDateTime &dateTime);  // 2024-05-01 13:45:10
QString storeTime(int seconds);                    // 01:02:03, seconds within one day

QDate readDate(const QString &stored);
QDateTime readDateTime(const QString &stored);
// Seconds of an "hh:nn:ss" text (a stored time or the stopwatch display); -1 when it is not one.
int readTimeSeconds(const QString &text);

// Display texts; an empty or unreadable stored value shows as empty.
QString showDate(const QString &stored);           // 2024/05/01
QString showDateTime(const QString &stored);       // 2024/05/01 13:45:10
QString showTime(const QString &stored);           // 1:02:03 as 01:02:03

// The texts a Japanese system's regional formats give (short date, long time without a leading zero),
// which the CSV exports write so that a spreadsheet reads them as dates and times.
QString regionalDateTime(const QString &stored);   // 2024/05/01 9:05:07
QString regionalTime(const QString &stored);       // 0:01:29

} // namespace timetext
} // namespace mirevo
