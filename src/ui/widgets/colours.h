#pragma once

#include "core/stats/ratebands.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace mirevo {

// Every colour the program paints with, in one place. Where two like places use slightly different values,
// each keeps its own.
inline const QColor kSlowAnswerColour(247, 80, 0);   // a slow answer, on the stopwatch and in the history
inline const QColor kPassMarkLineColour(255, 0, 0);  // the exam's pass mark (60) in the pass forecast's chart
inline const QColor kLinkVisitedColour(128, 0, 128); // the home page link once clicked
inline const QColor kDaysLeftColour(0, 128, 0);      // the days left until the exam
inline const QColor kNoteColour(0, 0, 255);          // the selection panels' notes
inline const QColor kListMarkColour(255, 0, 0);      // the marks column of the selected question list
inline const QColor kKeyPointBackground(255, 255, 170); // the key point memo of the key points page
inline const QColor kKeyPointText(0, 0, 128);           // and its bold navy text
inline const QColor kAnsweredChoiceColour(64, 64, 64); // the learner's choice in the answer list once judged
inline const QColor kMockLastMinutesColour(255, 140, 0); // the mock exam countdown in its last five minutes
inline const QColor kFieldProblemColour(192, 0, 0);     // a check's message beside a question editor's field
inline const QColor kSourceLineColour(96, 96, 96);      // the source line (出典) under a question
inline const QColor kPdfAreaColour(0, 90, 200);      // a question's area on the page of a past paper being imported
inline const QColor kPdfFigureColour(230, 110, 0);   // and its figure region

// Rate bands: the background of a cell or edit that shows a correct rate. The legend's pass swatch is a
// shade off the pass cells, as the learner has always seen it.
inline const QColor kLowBandColour(255, 155, 255);
inline const QColor kMiddleBandColour(255, 255, 128);
inline const QColor kPassBandColour(132, 198, 251);
inline const QColor kPassSwatchColour(134, 197, 249);
inline const QColor kRateChartColour(255, 128, 0); // the rate points and the daily rate line
inline const QColor kReviewChartColour(0, 160, 120); // the questions falling due on each coming day
inline const QColor kPassLineColour(0, 0, 255);    // the pass line at 70 and its caption
inline const QColor kChartGridColour(200, 200, 200); // the daily rate chart's grid, paler than its lines
inline const QColor kCurrentCellFrame(0, 0, 0);    // the frame round the selected cell of a rate grid
inline const QColor kModelChartColour(0, 114, 178);       // the one model's points in the calibration chart
inline const QColor kCategoryRateChartColour(230, 159, 0); // the per-category rate's points there
inline const QColor kPerfectLineColour(150, 150, 150);    // the line where predicted equals what happened
inline const QColor kUnansweredColour(190, 190, 200);     // a category with nothing answered: 未解答

// The pass forecast's chance boxes: a scale of greens of their own, paler for less likely, in steps of 20 %,
// so that a chance is never read as a score's band. Black text keeps a contrast of 8:1 or more on each.
inline const QColor kChanceScale[5] = {QColor(235, 247, 232), QColor(205, 235, 198), QColor(170, 220, 162),
                                       QColor(130, 202, 122), QColor(92, 184, 92)};

inline QColor chanceColour(double chance)
{
    return kChanceScale[std::clamp(int(chance * 5), 0, 4)];
}

// The study calendar: one hue, light to dark, for a day's 0, 1–9, 10–24, 25–49 and 50 or more answers. A
// single hue that darkens step by step reads the same with every kind of colour vision; the outline of
// today is an orange, which no such learner confuses with a blue.
inline const QColor kStudyStepColours[] = {QColor(235, 237, 240), QColor(198, 219, 239), QColor(107, 174, 214),
                                           QColor(33, 113, 181), QColor(8, 48, 107)};
inline const QColor kStudyTodayColour(230, 97, 0);
inline const QColor kStudyCalendarBackground(255, 255, 255);

inline QColor bandColour(RateBand band)
{
    switch (band) {
    case RateBand::Low:
        return kLowBandColour;
    case RateBand::Middle:
        return kMiddleBandColour;
    case RateBand::Pass:
        return kPassBandColour;
    }
    return {};
}

// Sets one colour of a control's palette: WindowText for a label's text, Text for an edit's.
inline void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(role, colour);
    widget->setPalette(p);
}

// A rate band legend: three empty boxes in the band colours, low, middle, pass.
inline void paintBandLegend(QWidget *low, QWidget *middle, QWidget *pass)
{
    setColour(low, QPalette::Base, kLowBandColour);
    setColour(middle, QPalette::Base, kMiddleBandColour);
    setColour(pass, QPalette::Base, kPassSwatchColour);
}

} // namespace mirevo
