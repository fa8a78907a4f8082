#include "core/settings/displayscale.h"

#include "core/settings/settings.h"
#include "core/storage/database.h"

#include <QFileInfo>

namespace mirevo::displayscale {

namespace {
const QString kName = QStringLiteral("display_scale");
// The window's laid-out width with its frame and a page's scroll bar, and the least height from which
// the tabs, the page headers and a useful part of each page fit.
constexpr int kLeastWidth = 1300;
constexpr int kLeastHeight = 720;

int checked(const QVariant &value)
{
    bool ok = false;
    const int percent = value.toString().toInt(&ok);
    return ok && choices().contains(percent) ? percent : 0;
}
} // namespace

const QList<int> &choices()
{
    static const QList<int> all{100, 125, 150, 200};
    return all;
}

int fitting(const QSize &screenPixels)
{
    int best = choices().constFirst();
    for (const int percent : choices())
        if (screenPixels.width() * 100 >= kLeastWidth * percent && screenPixels.height() * 100 >= kLeastHeight * percent)
            best = percent;
    return best;
}

int stored(Database &db)
{
    return checked(settings::value(db, kName));
}

void store(Database &db, int percent)
{
    if (!choices().contains(percent))
        throw DbError(QStringLiteral("表示倍率 %1% は選べません").arg(percent));
    settings::setValue(db, kName, QString::number(percent));
}

int storedIn(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    try {
        auto db = Database::openForReading(path);
        return stored(*db);
    } catch (const DbError &) {
        return 0; // an older file without settings, or one the window will report when it opens it
    }
}

QString text(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

} // namespace mirevo::displayscale
