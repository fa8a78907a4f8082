/*
 * Lays out the radio buttons of a group box by hand and reads back which one is checked. Setup
 * places the items once, then an event filter places them again on later font and size changes.
 * Layout and lookup use the same child order, so an index matches a position on screen.
 */
#include "ui/widgets/radiogroup.h"

#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

namespace mirevo {

namespace {

constexpr int kRadioItemPixels = 15;

void placeItems(QGroupBox *group)
{
    const auto items = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    if (items.isEmpty())
        return;
    // An unset property reads as 0, which becomes one column.
    const int columns = std::max(1, group->property("columns").toInt());
    // Rounded up: 5 items in 2 columns give 3 per column, so the second holds 2.
    const int perColumn = (int(items.size()) + columns - 1) / columns;
    const int line = group->fontMetrics().height();
    const int space = group->height() - line - 5;
    const int itemHeight = space / perColumn;
    const int top = line + 1 + (space % perColumn) / 2;
    const int itemWidth = (group->width() - 10) / columns;
    for (int i = 0; i < items.size(); ++i)
        items[i]->setGeometry(8 + (i / perColumn) * itemWidth, top + (i % perColumn) * itemHeight, itemWidth,
                              itemHeight);
}

// The window's font arrives after the form is built, and with it the line height.
class Arranger : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::Resize)
            if (auto *group = qobject_cast<QGroupBox *>(watched))
                placeItems(group);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void arrangeRadioGroup(QGroupBox *group)
{
    QFont font = group->font();
    font.setPixelSize(kRadioItemPixels);
    group->setFont(font); // only the size is set: the family still follows the window
    placeItems(group);
    // The group owns the filter. It is installed last, so the font change made above does not
    // trigger a placement of its own.
    group->installEventFilter(new Arranger(group));
}

int chosenRadioItem(const QGroupBox *group)
{
    const auto items = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

int chosenOrFirst(const QGroupBox *group)
{
    return std::max(0, chosenRadioItem(group));
}

} // namespace mirevo
