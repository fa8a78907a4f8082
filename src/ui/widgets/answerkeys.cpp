/*
 * Translates a key press into an answering action without carrying it out, and installs one event
 * filter across a page so that presses reach it whichever child has the focus.
 */
#include "ui/widgets/answerkeys.h"

#include "core/answer/marks.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace mirevo {

AnswerKey answerKey(QObject *watched, const QKeyEvent *key)
{
    AnswerKey k;
    k.repeat = key->isAutoRepeat();
    // The keypad flag is let through so that digits typed on the numeric pad count too; with
    // Shift, Ctrl or Alt the kind stays None.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return k;
    if (key->key() == Qt::Key_C) {
        k.kind = AnswerKey::Kind::Check;
        return k;
    }
    if (const int letter = letterForKey(key->text()); letter >= 0) {
        k.kind = AnswerKey::Kind::Letter;
        k.letter = letter;
        return k;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button or check box takes Enter itself.
        if (!qobject_cast<QAbstractButton *>(watched))
            k.kind = AnswerKey::Kind::Enter;
        break;
    case Qt::Key_Right:
        k.kind = AnswerKey::Kind::Next;
        break;
    case Qt::Key_Left:
        k.kind = AnswerKey::Kind::Previous;
        break;
    default:
        break;
    }
    return k;
}

// Can be called again after adding children: Qt does not install the same filter twice on one
// object.
void watchAnswerKeys(QWidget *page, QObject *filter)
{
    page->installEventFilter(filter);
    for (QWidget *child : page->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

} // namespace mirevo
