#pragma once

#include "core/storage/database.h"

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

void info(QWidget *parent, const QString &text);
void critical(QWidget *parent, const QString &text);

// Replaces where messages go; an empty sink restores the modal boxes. Returns the previous sink.
Sink setSink(Sink sink);

} // namespace messages

// Runs one handler's work. A database or file error ends it at the failing step and is shown in a
// critical box; the program keeps running. Returns whether the work ran to its end.
template<typename Work>
bool guarded(QWidget *parent, Work &&work)
{
    try {
        work();
        return true;
    } catch (const DbError &error) {
        messages::critical(parent, error.text());
    } catch (const std::exception &error) {
        messages::critical(parent, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace mirevo
