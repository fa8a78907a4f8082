#pragma once

#include <QObject>

class QComboBox;

namespace mirevo {

// The mouse wheel over a closed drop-down changes its choice only while it has the focus; otherwise the
// wheel goes on to what lies under it (a page that scrolls), so scrolling past a list never changes what
// was chosen. The wheel no longer gives the list the focus either.
class ComboWheelFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Applies the rule to every drop-down inside root.
    static void installOn(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace mirevo
