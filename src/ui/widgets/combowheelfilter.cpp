#include "ui/widgets/combowheelfilter.h"

#include <QComboBox>
#include <QEvent>

namespace mirevo {

void ComboWheelFilter::installOn(QWidget *root)
{
    auto *filter = new ComboWheelFilter(root);
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        // Qt's default, WheelFocus, would hand the focus over on the first turn of the wheel.
        if (combo->focusPolicy() == Qt::WheelFocus)
            combo->setFocusPolicy(Qt::StrongFocus);
        combo->installEventFilter(filter);
    }
}

bool ComboWheelFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (!combo || combo->hasFocus())
        return false;
    // Not ours: ignored, the application hands it to the parent.
    event->ignore();
    return true;
}

} // namespace mirevo
