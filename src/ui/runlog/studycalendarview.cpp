/*
 * Lays out a week-by-week grid of day squares, paints it from a StudyCalendar and turns mouse
 * positions back into dates. grid() works out the layout afresh from the widget's size and font,
 * and both dayRect() (date to square) and dayAt() (point to date) start from it, so painting,
 * tooltips, cursor and clicks agree on where a day is. The calendar is only borrowed through a
 * pointer: it has to stay alive while it is set here, and until it is loaded nothing is painted
 * and no point yields a day.
 */
#include "ui/runlog/studycalendarview.h"

#include "core/stats/studycalendar.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace mirevo {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kLegendGap = 6;
constexpr int kPadding = 6; // white around the calendar
const QString kWeekdayLabels[] = {QStringLiteral("月"), QString(), QStringLiteral("水"), QString(),
                                  QStringLiteral("金"), QString(), QString()};

// The step's numeric value is the index, so kStudyStepColours needs one entry per step, in the
// order of the steps.
QColor stepColour(int answers)
{
    return kStudyStepColours[int(stats::studyStep(answers))];
}

} // namespace

StudyCalendarView::StudyCalendarView(QWidget *parent) : QWidget(parent)
{
    setFont(uiFont(14));
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not follow a mere hover.
    setMouseTracking(true);
    // On white, as a paper calendar: the shade of a day without answers stands out from the page's grey.
    QPalette white = palette();
    white.setColor(QPalette::Window, kStudyCalendarBackground);
    setPalette(white);
    setAutoFillBackground(true);
}

// Passing the same pointer again still schedules a repaint, which shows figures that changed
// behind it.
void StudyCalendarView::setCalendar(const stats::StudyCalendar *calendar)
{
    m_calendar = calendar;
    update();
}

// The tighter direction decides the pitch. With 583 pixels left for 53 weeks, across is 11; if
// down is 14, the pitch is 11 and the square 9. The floor of 3 keeps dayAt() from dividing by
// zero; in a widget too small for it, the grid runs past the edge.
StudyCalendarView::Grid StudyCalendarView::grid() const
{
    const QFontMetrics metrics(font());
    Grid g;
    g.left = kPadding + metrics.horizontalAdvance(QStringLiteral("月")) + 6;
    g.top = kPadding + metrics.height() + 2;
    const int legend = metrics.height() + kLegendGap;
    const int across = (width() - g.left - kPadding) / stats::kCalendarWeeks;
    const int down = (height() - g.top - legend - kPadding) / kDaysPerWeek;
    g.pitch = std::max(3, std::min(across, down));
    g.square = g.pitch >= 8 ? g.pitch - 2 : g.pitch - 1;
    return g;
}

// Adds up the same margins that grid() takes away, so at exactly this size grid() arrives at a
// pitch of 11 in both directions. A change to the spacing in one belongs in the other too.
QSize StudyCalendarView::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int pitch = 11;
    return {2 * kPadding + metrics.horizontalAdvance(QStringLiteral("月")) + 6 + pitch * stats::kCalendarWeeks,
            2 * kPadding + 2 * metrics.height() + 2 + kLegendGap + pitch * kDaysPerWeek};
}

QRect StudyCalendarView::dayRect(const QDate &day) const
{
    if (!m_calendar || !m_calendar->isLoaded() || day < m_calendar->firstDay() || day > m_calendar->today())
        return {};
    const Grid g = grid();
    // Days run down a column first: index 17 is column 2, row 3, the Thursday of the third week,
    // because the first day is a Monday.
    const int index = int(m_calendar->firstDay().daysTo(day));
    return {g.left + (index / kDaysPerWeek) * g.pitch, g.top + (index % kDaysPerWeek) * g.pitch, g.square, g.square};
}

QDate StudyCalendarView::dayAt(const QPoint &point) const
{
    if (!m_calendar || !m_calendar->isLoaded())
        return {};
    const Grid g = grid();
    if (point.x() < g.left || point.y() < g.top)
        return {};
    const int column = (point.x() - g.left) / g.pitch;
    const int row = (point.y() - g.top) / g.pitch;
    if (column >= stats::kCalendarWeeks || row >= kDaysPerWeek)
        return {};
    const QDate day = m_calendar->firstDay().addDays(column * kDaysPerWeek + row);
    // The division also assigns the gaps between squares to a day, and the last column may hold
    // days after today. dayRect() settles both: a gap lies outside the square, and a later day has
    // an empty rectangle that contains no point.
    return dayRect(day).contains(point) ? day : QDate();
}

bool StudyCalendarView::clickable(const QDate &day) const
{
    // The validity test has to come first: dayAt() gives an invalid date when there is no
    // calendar, so m_calendar is not dereferenced then.
    return day.isValid() && m_calendar->day(day).answers > 0;
}

bool StudyCalendarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QDate day = dayAt(help->pos());
        if (day.isValid()) {
            // A copy, so the running minutes are added for the tooltip only and do not pile up in
            // the calendar with each hover.
            stats::StudyDay figures = m_calendar->day(day);
            if (m_running)
                figures.minutes += m_running(day);
            // Given the day's rectangle, Qt takes the tip down once the pointer leaves that
            // square.
            QToolTip::showText(help->globalPos(), stats::dayText(day, figures), this, dayRect(day));
        }
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StudyCalendarView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(clickable(dayAt(event->position().toPoint())) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void StudyCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QDate day = dayAt(event->position().toPoint());
        if (clickable(day)) {
            emit dayClicked(day);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void StudyCalendarView::paintEvent(QPaintEvent *)
{
    if (!m_calendar || !m_calendar->isLoaded())
        return;
    QPainter painter(this);
    const Grid g = grid();
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(QPalette::WindowText));

    // Month names above the column that holds the month's first day; the first column names its month
    // only when the next name leaves room for it.
    QList<QPair<int, int>> months; // column, month
    const QDate first = m_calendar->firstDay();
    for (int column = 0; column < stats::kCalendarWeeks; ++column) {
        const QDate monday = first.addDays(column * kDaysPerWeek);
        const QDate sunday = monday.addDays(kDaysPerWeek - 1);
        // A week holds the first of a month exactly when its Sunday falls on day 1 to 7. A week
        // from the 28th to Sunday the 4th therefore gets the name of the Sunday's month.
        if (sunday.day() <= kDaysPerWeek)
            months.append({column, sunday.month()});
    }
    const int nameWidth = metrics.horizontalAdvance(QStringLiteral("12月")) + 4;
    // With names 40 pixels wide and a pitch of 11, the next name must start at column 4 or later
    // (44 pixels) for column 0 to get one.
    if (months.isEmpty() || (months.first().first > 0 && months.first().first * g.pitch >= nameWidth))
        months.prepend({0, first.month()});
    for (const auto &[column, month] : months) {
        const QString name = QStringLiteral("%1月").arg(month);
        // A name near the right end is pulled left so that it stops at the padding.
        const int x = std::min(g.left + column * g.pitch, width() - kPadding - metrics.horizontalAdvance(name));
        painter.drawText(QPoint(x, kPadding + metrics.ascent()), name);
    }

    for (int row = 0; row < kDaysPerWeek; ++row) {
        if (kWeekdayLabels[row].isEmpty())
            continue;
        const QRect label(kPadding, g.top + row * g.pitch, g.left - kPadding - 4, g.square);
        // A row can be lower than the text, so the rectangle grows equally upwards and downwards:
        // the label stays centred on its row without being clipped.
        painter.drawText(label.adjusted(0, -metrics.height(), 0, metrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         kWeekdayLabels[row]);
    }

    // Today's outline fills the gap around its square, so the square keeps its whole shade.
    const int gap = g.pitch - g.square;
    // Painted before the squares, because today's own square then covers the middle and leaves
    // only the frame visible.
    painter.fillRect(dayRect(m_calendar->today()).adjusted(-gap, -gap, gap, gap), kStudyTodayColour);
    for (QDate day = first; day <= m_calendar->today(); day = day.addDays(1))
        painter.fillRect(dayRect(day), stepColour(m_calendar->day(day).answers));

    // "少ない" five squares "多い", right-aligned under the last weeks.
    const QString fewer = QStringLiteral("少ない");
    const QString more = QStringLiteral("多い");
    const int legendRight = g.left + stats::kCalendarWeeks * g.pitch - (g.pitch - g.square);
    const int legendTop = g.top + kDaysPerWeek * g.pitch + kLegendGap;
    int x = legendRight - metrics.horizontalAdvance(more);
    // Centres the text on the squares: with a square of 9, an ascent of 14 and a descent of 4, the
    // baseline lies 9 pixels below legendTop.
    const int baseline = legendTop + (g.square + metrics.ascent() - metrics.descent()) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(x, baseline), more);
    x -= 4 + std::size(kStudyStepColours) * g.pitch;
    for (int step = 0; step < int(std::size(kStudyStepColours)); ++step)
        painter.fillRect(QRect(x + step * g.pitch, legendTop, g.square, g.square), kStudyStepColours[step]);
    painter.drawText(QPoint(x - 4 - metrics.horizontalAdvance(fewer), baseline), fewer);
}

} // namespace mirevo
