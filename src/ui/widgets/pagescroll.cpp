#include "ui/widgets/pagescroll.h"

#include "ui/widgets/pagescroller.h"

#include <QScrollArea>
#include <QScrollBar>

namespace mirevo {

void scrollToPageTop(QWidget *page)
{
    QScrollArea *area = contentScrollerOf(page);
    if (!area || !area->widget())
        return;
    // The page's header stays above its own scroll area: the content's top is the page's first line.
    if (!area->isAncestorOf(page)) {
        area->verticalScrollBar()->setValue(0);
        return;
    }
    QScrollBar *bar = area->verticalScrollBar();
    const int top = page->mapTo(area->widget(), QPoint(0, 0)).y();
    if (bar->value() > top)
        bar->setValue(0);
}

void keepInView(QWidget *page, QWidget *first, QWidget *below)
{
    QScrollArea *area = contentScrollerOf(page);
    if (!area || !area->widget())
        return;
    area->ensureWidgetVisible(below, 0, 4);
    area->ensureWidgetVisible(first, 0, 4);
}

} // namespace mirevo
