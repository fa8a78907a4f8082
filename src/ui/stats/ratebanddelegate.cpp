#include "ui/stats/ratebanddelegate.h"

#include "core/storage/dataset.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"

#include <QApplication>
#include <QPainter>

namespace mirevo {

RateBandDelegate::RateBandDelegate(BandOfRow bandOfRow, Selected selected, QObject *parent)
    : QStyledItemDelegate(parent), m_bandOfRow(std::move(bandOfRow)), m_selected(selected)
{
}

RateBandDelegate::BandOfRow RateBandDelegate::wholeRate(const Dataset &rates, const Column &column)
{
    return [&rates, column](int row) -> std::optional<RateBand> {
        const QVariant rate = rates.value(row, rates.columnIndex(column));
        if (rate.isNull())
            return std::nullopt;
        return rateBand(rate.toInt());
    };
}

void RateBandDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QVariant row = index.data(DatasetModel::DatasetRowRole);
    const std::optional<RateBand> band = m_bandOfRow(row.isValid() ? row.toInt() : index.row());
    const bool selected = opt.state & QStyle::State_Selected;
    if (band && !(selected && m_selected == Selected::KeepsHighlight)) {
        const QColor background = bandColour(*band);
        if (selected) {
            // The highlight's text colour stays, drawn on the band instead of the highlight.
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
            opt.state &= ~QStyle::State_Selected;
        }
        painter->fillRect(opt.rect, background);
        opt.backgroundBrush = background;
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

} // namespace mirevo
