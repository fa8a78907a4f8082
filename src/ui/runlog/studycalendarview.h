#pragma once

#include <QDate>
#include <QWidget>

#include <functional>

namespace mirevo {

namespace stats {
class StudyCalendar;
}

// The study calendar: one square per day of the 53 weeks ending with today's week, weeks as columns with
// Monday on top, each square shaded by the day's number of answers, today outlined. Pointing at a day tells
// its figures; clicking a day with answers asks for that day's questions.
class StudyCalendarView : public QWidget
{
    Q_OBJECT

public:
    explicit StudyCalendarView(QWidget *parent = nullptr);

    // The figures to show; the view keeps the pointer and paints what it holds (null: nothing).
    void setCalendar(const stats::StudyCalendar *calendar);
    // Minutes a day has beyond its finished runs (the run going on now counts for today).
    using RunningMinutes = std::function<double(const QDate &day)>;
    void setRunningMinutes(RunningMinutes minutes) { m_running = std::move(minutes); }

    // Where a day's square is (empty for a day not shown), and the day under a point (invalid when none).
    QRect dayRect(const QDate &day) const;
    QDate dayAt(const QPoint &point) const;

    QSize sizeHint() const override;

signals:
    // A day with at least one answer was clicked.
    void dayClicked(const QDate &day);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Grid
    {
        int left = 0;   // x of the first column
        int top = 0;    // y of Monday's row
        int pitch = 0;  // distance between squares
        int square = 0; // side of a square
    };
    Grid grid() const;
    bool clickable(const QDate &day) const;

    const stats::StudyCalendar *m_calendar = nullptr;
    RunningMinutes m_running;
};

} // namespace mirevo
