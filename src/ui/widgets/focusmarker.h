#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace mirevo {

// A frame around whatever control of the window has the keyboard, so that Tab always shows where it is,
// also on controls whose own look shows no focus (grids, memos, charts).
class FocusMarker : public QObject
{
    Q_OBJECT

public:
    explicit FocusMarker(QWidget *window);

    // The control framed now; null when none.
    QWidget *marked() const;

private:
    void follow(QWidget *now);

    QWidget *m_window;
    QPointer<QFocusFrame> m_frame;
};

} // namespace mirevo
