#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace mirevo {

class Database;

// The program's own display scale (表示倍率): the whole window, texts and charts included, grows by it.
// Kept in the database's settings as a percentage and applied when the program starts.
namespace displayscale {

// The scales a learner can choose, in percent.
const QList<int> &choices();
// The scale a new learner starts with on a screen of the given size in pixels: the largest choice that
// still leaves the window its laid-out width (about 1,300 pixels) and at least 720 pixels of height,
// 100 on a smaller screen.
int fitting(const QSize &screenPixels);

// The stored scale, or 0 when none was ever chosen (or the stored value is not one of the choices).
int stored(Database &db);
// Stores a scale; a value that is not one of the choices is refused with an error, nothing stored.
void store(Database &db, int percent);
// The stored scale of the database file at path, read without changing the file; 0 when there is no
// such file, it cannot be read, or no scale was ever chosen. For start-up, before the window is made.
int storedIn(const QString &path);

// "125%".
QString text(int percent);

} // namespace displayscale
} // namespace mirevo
