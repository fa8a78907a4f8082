/*
 * Moves a single focus frame from control to control within one window as the application's
 * keyboard focus changes.
 */
#include "ui/widgets/focusmarker.h"

#include <QApplication>
#include <QFocusFrame>

namespace mirevo {

FocusMarker::FocusMarker(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

QWidget *FocusMarker::marked() const
{
    return m_frame ? m_frame->widget() : nullptr;
}

void FocusMarker::follow(QWidget *now)
{
    // A control that takes focus by click alone gets no frame, nor does one in a separate dialog,
    // even a child of this window: isAncestorOf stops at window boundaries.
    const bool takesTab = now && (now->focusPolicy() & Qt::TabFocus) && m_window->isAncestorOf(now);
    if (!takesTab) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame) {
        m_frame = new QFocusFrame(m_window);
        m_frame->setObjectName(QStringLiteral("focusFrame"));
        QPalette p = m_frame->palette();
        p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
        m_frame->setPalette(p);
    }
    m_frame->setWidget(now);
}

} // namespace mirevo
