#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace mirevo {

// Every colour the program paints with, in one place. Where two like places use slightly different values,
// each keeps its own.
inline const QColor kSlowAnswerColour(247, 80, 0);   // a slow answer, on the stopwatch and in the history
inline const QColor kLinkVisitedColour(128, 0, 128); // the home page link once clicked
inline const QColor kDaysLeftColour(0, 128, 0);      // the days left until the exam
inline const QColor kNoteColour(0, 0, 255);          // the selection panels' notes
inline const QColor kListMarkColour(255, 0, 0);      // the marks column of the selected question list
inline const QColor kKeyPointBackground(255, 255, 170); // the key point memo of the key points page
inline const QColor kKeyPointText(0, 0, 128);           // and its bold navy text

// Sets one colour of a control's palette: WindowText for a label's text, Text for an edit's.
inline void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

} // namespace mirevo
