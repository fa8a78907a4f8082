/*
 * Turns Enter without modifiers into a click on push buttons that are neither default nor
 * auto-default, and lets other events through.
 */
#include "ui/widgets/buttonenterfilter.h"

#include <QKeyEvent>
#include <QPushButton>

namespace mirevo {

bool ButtonEnterFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button || button->autoDefault() || button->isDefault())
        return false;
    if (!key->isAutoRepeat() && button->isEnabled())
        button->click();
    // Also consumed for a repeat or a disabled button, so the key goes no further.
    return true;
}

} // namespace mirevo
