#pragma once

#include "core/storage/database.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace mirevo {

// Every message the learner sees goes through here: plain notices ("試験が選択されていません") and the
// critical box with a database or file error's own text. Tests replace the sink to read the messages
// instead of blocking on a modal box.
namespace messages {

using Sink = std::function<void(QMessageBox::Icon icon, const QString &text)>;

// A file's path for a message box: native separators, and a line may break only after a separator (a
// zero-width space follows each), never inside a folder's or the file's name.
QString pathText(const QString &path);

void info(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void critical(QWidget *parent, const QString &text);

// The first line the learner reads about a database fault: what happened to which file, and what to do.
QString faultLine(const DbError &error);
// A database fault in a critical box: notDone first when given ("解答は保存されていません。"), then the
// fault line; the engine's own text follows on the next line as the detail.
void databaseError(QWidget *parent, const DbError &error, const QString &notDone = QString());

// Replaces where messages go; an empty sink restores the modal boxes. Returns the previous sink.
Sink setSink(Sink sink);

} // namespace messages

// A wait cursor while a handler's work may wait for another program's lock (up to about a second), so
// the window never looks frozen without a sign.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Runs one handler's work. A database or file error ends it at the failing step and is shown in a
// critical box (after notDone, when given); the program keeps running. Returns whether the work ran to
// its end.
template<typename Work>
bool guarded(QWidget *parent, Work &&work, const QString &notDone = QString())
{
    try {
        BusyCursor busy;
        work();
        return true;
    } catch (const DbError &error) {
        messages::databaseError(parent, error, notDone);
    } catch (const std::exception &error) {
        messages::critical(parent, notDone + QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace mirevo
