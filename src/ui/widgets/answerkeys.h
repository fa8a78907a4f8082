#pragma once

class QKeyEvent;
class QObject;
class QWidget;

namespace mirevo {

// The keys of answering, the same on the study page and on a mock paper: 1-4, ア-エ or a/i/u/e choose a
// letter, Enter answers or goes on, → goes on, ← goes back, C toggles the check mark. Each page decides
// what the key does where it stands.
struct AnswerKey
{
    enum class Kind {
        None,     // not an answering key (or a modifier is held): the widget has it
        Letter,   // `letter` chosen
        Enter,    // Enter, not on a button or a check box (there it presses that control)
        Next,     // →
        Previous, // ←
        Check,    // C
    };
    Kind kind = Kind::None;
    int letter = -1;     // Letter: its index in kLetters
    bool repeat = false; // the key is held down
};
AnswerKey answerKey(QObject *watched, const QKeyEvent *key);

// Lets filter see the keys wherever the focus is on page: on the page and every child it has now.
void watchAnswerKeys(QWidget *page, QObject *filter);

} // namespace mirevo
