#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace mirevo {

// Sets one colour of a control's palette: WindowText for a label's text, Text for an edit's.
inline void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

} // namespace mirevo
