#include "ui/widgets/pagescroll.h"

#include <QScrollArea>
#include <QScrollBar>

namespace mirevo {

namespace {

QScrollArea *scrollerOf(QWidget *widget)
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            return area;
    return nullptr;
}

} // namespace

void scrollToPageTop(QWidget *page)
{
    QScrollArea *area = scrollerOf(page);
    if (!area || !area->widget())
        return;
    QScrollBar *bar = area->verticalScrollBar();
    const int top = page->mapTo(area->widget(), QPoint(0, 0)).y();
    if (bar->value() > top)
        bar->setValue(0);
}

void keepInView(QWidget *page, QWidget *first, QWidget *below)
{
    QScrollArea *area = scrollerOf(page);
    if (!area || !area->widget())
        return;
    area->ensureWidgetVisible(below, 0, 4);
    area->ensureWidgetVisible(first, 0, 4);
}

} // namespace mirevo
