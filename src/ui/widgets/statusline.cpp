/*
 * Shows a passing text along the parent's bottom edge as a chain of steps: the label appears at
 * full opacity, a single-shot timer holds it, an opacity animation fades it, and the animation's
 * end hides it. A new message restarts the chain from any point.
 */
#include "ui/widgets/statusline.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>

namespace mirevo {

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblStatus"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setMargin(4);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(1500);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    connect(m_hold, &QTimer::timeout, m_fade, [this] { m_fade->start(); });
    hide();
}

void StatusLine::showMessage(const QString &text)
{
    // Stopping a fade halfway does not emit finished, so the label is not hidden under the new
    // text.
    m_fade->stop();
    m_opacity->setOpacity(1.0);
    setText(text);
    place();
    show();
    raise();
    m_hold->start(m_holdMs);
}

void StatusLine::place()
{
    if (!parentWidget())
        return;
    const QSize hint = sizeHint();
    const int width = std::min(hint.width(), parentWidget()->width());
    setGeometry(0, parentWidget()->height() - hint.height(), width, hint.height());
}

} // namespace mirevo
