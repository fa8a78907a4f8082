/*
 * Decodes image bytes when they are set, keeps the result and draws it again at each repaint.
 */
#include "ui/widgets/figureview.h"

#include <QPainter>

namespace mirevo {

FigureView::FigureView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void FigureView::setImageData(const QByteArray &bytes)
{
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    update();
}

void FigureView::clear()
{
    m_image = QImage();
    update();
}

void FigureView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QSize size = m_image.size();
    // An 800 by 400 image in a 400 by 400 control is drawn at 400 by 200; a 100 by 50 one keeps
    // its size.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), m_image);
}

} // namespace mirevo
