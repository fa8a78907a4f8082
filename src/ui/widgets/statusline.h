#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

namespace mirevo {

// A quiet line at the bottom of the window for what went well (a file saved and where): shown for a few
// seconds, then it fades out. Nothing to click away.
class StatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent);

    // Shows the text at full strength; the fade starts after the hold time.
    void showMessage(const QString &text);
    // How long a text stays before it fades (6 s unless changed).
    void setHoldTime(int ms) { m_holdMs = ms; }
    // Keeps the line along the parent's bottom edge.
    void place();

private:
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    QTimer *m_hold;
    int m_holdMs = 6000;
};

} // namespace mirevo
