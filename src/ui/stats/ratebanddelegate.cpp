/*
 * Paints grid cells on the colour of their row's rate band. For each cell paint asks the BandOfRow
 * function for the band, then either leaves the drawing to the style or takes the colours from
 * look and draws background, content and frame itself. The function must not be empty, as paint
 * calls it without a test.
 */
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

RateBandDelegate::BandOfRow RateBandDelegate::wholeRate(const Dataset &rates, const QString &column)
{
    // The dataset is held by reference and must outlive the returned function; the column name is
    // copied.
    return [&rates, column](int row) -> std::optional<RateBand> {
        const QVariant rate = rates.value(row, rates.columnIndex(column));
        if (rate.isNull())
            return std::nullopt;
        return rateBand(rate.toInt());
    };
}

RateBandDelegate::Look RateBandDelegate::look(std::optional<RateBand> band, bool selected, const QPalette &palette)
{
    // The highlight's white text on a pale band is hard to read: the selected cell keeps the dark text
    // and the band, and a frame shows where the learner stands.
    Look l;
    l.background = band ? bandColour(*band) : palette.color(QPalette::Base);
    l.text = palette.color(QPalette::Text);
    // Otherwise the frame stays a default QColor, which is invalid, and paint draws none.
    if (selected)
        l.frame = kCurrentCellFrame;
    return l;
}

void RateBandDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The dataset's row is used when the model supplies it; the view's own row number is the
    // fallback.
    const QVariant row = index.data(DatasetModel::DatasetRowRole);
    const std::optional<RateBand> band = m_bandOfRow(row.isValid() ? row.toInt() : index.row());
    const bool selected = opt.state & QStyle::State_Selected;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A selected cell is left to the style under KeepsHighlight, an unselected one when it has no
    // band. Under ShowsBand a selected cell without a band still goes on, to get its frame on the
    // base colour.
    if (selected ? m_selected == Selected::KeepsHighlight : !band) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const Look l = look(band, selected, opt.palette);
    // With this flag left on, the style would draw its highlight over the band and use the
    // highlighted text colour.
    opt.state &= ~QStyle::State_Selected;
    opt.palette.setColor(QPalette::Text, l.text);
    opt.backgroundBrush = l.background;
    painter->fillRect(opt.rect, l.background);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // Drawn last, so that the cell's content cannot cover it.
    if (l.frame.isValid()) {
        const QRect r = opt.rect;
        const int w = kFrameWidth;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), w), l.frame);
        // QRect::bottom() is the last row inside the rectangle: for top 0 and height 20 it is 19,
        // so a bar 2 high starts at 18 and fills 18 and 19. The right edge works the same way.
        painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), l.frame);
        painter->fillRect(QRect(r.left(), r.top(), w, r.height()), l.frame);
        painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), l.frame);
    }
}

} // namespace mirevo
