#include "ui/widgets/pagescroller.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QWidget>

namespace mirevo {

namespace {
const char *const kScrollerName = "pageContentScroller";

QScrollArea *newScroller(QWidget *page)
{
    auto *area = new QScrollArea(page);
    area->setObjectName(QString::fromLatin1(kScrollerName));
    area->setFrameShape(QFrame::NoFrame);
    // The page's own background shows through, as before it scrolled.
    area->setBackgroundRole(page->backgroundRole());
    area->viewport()->setAutoFillBackground(false);
    return area;
}

// A page of box layout: the items after the header move into a widget of their own, with the same
// margins and spacing, which grows with the window and scrolls below its smallest size.
QScrollArea *scrollLaidOut(QWidget *page, QBoxLayout *layout, int headerItems)
{
    const QSize laidOut = page->size();
    auto *content = new QWidget;
    content->setObjectName(page->objectName() + QStringLiteral("Content"));
    auto *moved = new QBoxLayout(layout->direction(), content);
    QMargins margins = layout->contentsMargins();
    if (headerItems > 0)
        margins.setTop(0);
    moved->setContentsMargins(margins);
    moved->setSpacing(layout->spacing());
    while (layout->count() > headerItems) {
        const int stretch = layout->stretch(headerItems);
        QLayoutItem *item = layout->takeAt(headerItems);
        if (QWidget *w = item->widget()) {
            delete item;
            moved->addWidget(w, stretch); // reparented into the content
        } else if (QLayout *inner = item->layout()) {
            inner->setParent(nullptr);
            moved->addLayout(inner, stretch); // its widgets follow it into the content
        } else {
            moved->addItem(item);
            moved->setStretch(moved->count() - 1, stretch);
        }
    }
    if (headerItems > 0) {
        const QMargins outer = layout->contentsMargins();
        layout->setContentsMargins(outer.left(), outer.top(), outer.right(), 0);
    }
    // A form of a laid-out size keeps it: its panels place their controls at fixed points and would cut
    // them off when squeezed.
    if (page->testAttribute(Qt::WA_Resized)) {
        int header = 0;
        for (int i = 0; i < headerItems && i < layout->count(); ++i)
            header += layout->itemAt(i)->sizeHint().height() + layout->spacing();
        content->setMinimumSize(laidOut.width(), laidOut.height() - header);
    }
    QScrollArea *area = newScroller(page);
    area->setWidgetResizable(true);
    area->setWidget(content);
    layout->addWidget(area, 1);
    return area;
}

// A page of fixed places: the controls below the header move, keeping their places, into a widget of
// the page's laid-out size, centred across a wider window.
QScrollArea *scrollPlaced(QWidget *page, int headerHeight)
{
    const QSize laidOut = page->size();
    auto *content = new QWidget;
    content->setObjectName(page->objectName() + QStringLiteral("Content"));
    content->setFixedSize(laidOut.width(), laidOut.height() - headerHeight);
    const QList<QWidget *> children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QWidget *header = nullptr;
    if (headerHeight > 0) {
        header = new QWidget(page);
        header->setObjectName(page->objectName() + QStringLiteral("Header"));
        header->setFixedSize(laidOut.width(), headerHeight);
    }
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        const QRect place = child->geometry();
        const bool inHeader = header && place.bottom() < headerHeight;
        child->setParent(inHeader ? header : content);
        child->setGeometry(inHeader ? place : place.translated(0, -headerHeight));
    }
    QScrollArea *area = newScroller(page);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setWidget(content);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header)
        layout->addWidget(header, 0, Qt::AlignHCenter);
    layout->addWidget(area, 1);
    return area;
}
} // namespace

QScrollArea *scrollBelowHeader(QWidget *page, int headerItems, int headerHeight)
{
    QScrollArea *area = nullptr;
    if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        area = scrollLaidOut(page, box, headerItems);
    else
        area = scrollPlaced(page, headerHeight);
    // The page itself no longer asks for its laid-out size: the scroll area carries it.
    page->setMinimumSize(0, 0);
    return area;
}

QScrollArea *contentScrollerOf(QWidget *widget)
{
    if (auto *own = widget->findChild<QScrollArea *>(QString::fromLatin1(kScrollerName), Qt::FindDirectChildrenOnly))
        return own;
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            return area;
    return nullptr;
}

} // namespace mirevo
