#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace mirevo {

class Database;

// The learner's own choices, kept in the database file (table settings: one value per name), so that a
// copy of the one file carries them to another computer.
namespace settings {

// The stored value of a setting; null when it was never set.
QVariant value(Database &db, const QString &name);
// Stores a setting, replacing an earlier value.
void setValue(Database &db, const QString &name, const QVariant &value);

} // namespace settings

// Whether a selection of the menu that finds questions opens the study page on its first question (on
// until the learner turns it off).
bool opensStudyAfterSelection(Database &db);
void setOpensStudyAfterSelection(Database &db, bool open);

// The exam day the countdown counts to until the learner sets their own.
inline QDate defaultExamDate() { return QDate(2024, 10, 13); }

// The exam day of this database: the learner's own when set, else the default. A stored value that is
// not a date counts as unset.
QDate examDate(Database &db);
// Whether the learner has stored an exam day of their own.
bool examDateSet(Database &db);
// Stores the learner's exam day (an invalid date is refused with an error, nothing is stored).
void setExamDate(Database &db, const QDate &day);

// The exam day to offer a learner whose day has passed (or who has none): the given day's month and day
// in the first year in which it is today or later (29 February becomes the 28th in other years).
QDate nextExamDay(const QDate &today, const QDate &day = defaultExamDate());

// Whole days from today to the exam day: 165 on 2024-05-01 for 2024-10-13, 0 on the day, -1 the day after.
int daysUntilExam(const QDate &today, const QDate &exam);

} // namespace mirevo
