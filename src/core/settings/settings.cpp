/*
 * Keeps the learner's settings as name and value rows and gives typed access to some of them. The
 * accessors go through value() and setValue(), which hold the SQL, and turn the stored text into a
 * flag or a date. The exam-day arithmetic at the end works on its arguments alone.
 */
#include "core/settings/settings.h"

#include "core/storage/database.h"
#include "core/storage/timetext.h"

#include <algorithm>

namespace mirevo {

namespace {
const QString kExamDateName = QStringLiteral("exam_date");
const QString kOpenStudyName = QStringLiteral("open_study_after_selection");
} // namespace

namespace settings {

QVariant value(Database &db, const QString &name)
{
    return db.scalar(Statement("SELECT value FROM settings WHERE name=:name").bind(QStringLiteral(":name"), name));
}

void setValue(Database &db, const QString &name, const QVariant &value)
{
    db.exec(Statement("INSERT INTO settings(name,value) VALUES(:name,:value) "
                      "ON CONFLICT(name) DO UPDATE SET value=excluded.value")
                .bind(QStringLiteral(":name"), name)
                .bind(QStringLiteral(":value"), value));
}

} // namespace settings

bool opensStudyAfterSelection(Database &db)
{
    // Only a stored "0" means off, so a setting never stored counts as on.
    return settings::value(db, kOpenStudyName).toString() != QLatin1String("0");
}

void setOpensStudyAfterSelection(Database &db, bool open)
{
    settings::setValue(db, kOpenStudyName, open ? QStringLiteral("1") : QStringLiteral("0"));
}

QDate examDate(Database &db)
{
    const QDate day = timetext::readDate(settings::value(db, kExamDateName).toString());
    return day.isValid() ? day : defaultExamDate();
}

bool examDateSet(Database &db)
{
    return timetext::readDate(settings::value(db, kExamDateName).toString()).isValid();
}

void setExamDate(Database &db, const QDate &day)
{
    if (!day.isValid())
        throw DbError(QStringLiteral("試験日が正しい日付ではありません"));
    settings::setValue(db, kExamDateName, timetext::storeDate(day));
}

QDate nextExamDay(const QDate &today, const QDate &day)
{
    // An invalid day would yield no valid candidate in any year, and the loop would never end for
    // a valid today.
    if (!today.isValid() || !day.isValid())
        return day;
    // Starting at the later year keeps a future exam day as it is. With today 2024-11-01 and day
    // 2024-10-13, the 2024 candidate has passed, so 2025-10-13 is returned.
    for (int year = std::max(today.year(), day.year());; ++year) {
        QDate candidate(year, day.month(), day.day());
        if (!candidate.isValid()) // 29 February in a common year
            candidate = QDate(year, day.month(), day.day() - 1);
        if (candidate >= today)
            return candidate;
    }
}

int daysUntilExam(const QDate &today, const QDate &exam)
{
    return int(today.daysTo(exam));
}

} // namespace mirevo
