#pragma once

#include <QColor>

class QWidget;

namespace Ui {
class StudyPage;
}

namespace mirevo {

// The study page's own colours.
inline const QColor kStudyText(Qt::black);
inline const QColor kStudyNavy(0, 0, 128);
inline const QColor kStudyGreen(0, 128, 0);
inline const QColor kStudyBlue(0, 0, 255);
inline const QColor kStudyRed(255, 0, 0);

// The fonts, colours and key hints of the study page's form, once after it is set up.
void styleStudyForm(Ui::StudyPage &form);
// A field's text colour, its selected text keeping the usual highlight.
void setTextColour(QWidget *widget, const QColor &colour);
// Text drawn in the field's own background colour: there, but unreadable until the answer is given,
// also when the learner selects it with the mouse.
void hideText(QWidget *widget);

} // namespace mirevo
