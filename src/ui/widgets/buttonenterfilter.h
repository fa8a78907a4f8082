#pragma once

#include <QObject>

namespace mirevo {

// Enter on a focused push button clicks it, as Windows users expect; Qt's own buttons outside dialogs
// answer only to Space. Installed once on the application. Buttons of dialogs keep their own rule (there
// Enter presses the default button). A held Enter clicks once: its repeats are dropped, so a press that
// answered a question cannot also skip the next one.
class ButtonEnterFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace mirevo
