#pragma once

#include "core/storage/column.h"
#include "core/stats/ratebands.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace mirevo {

class Dataset;

// Paints the cells of a rate grid on the background of their row's rate band, so a whole row shows how
// well it went, not only its rate cell.
class RateBandDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Selected {
        KeepsHighlight, // the selected row shows the grid's highlight and no band
        ShowsBand,      // the selected cell gets the band background under the highlight's text colour
    };
    // The band of a row; none for a row without a rate.
    using BandOfRow = std::function<std::optional<RateBand>(int row)>;

    RateBandDelegate(BandOfRow bandOfRow, Selected selected, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The band of a rate column that holds whole numbers already.
    static BandOfRow wholeRate(const Dataset &rates, const Column &column);

private:
    BandOfRow m_bandOfRow;
    Selected m_selected;
};

} // namespace mirevo
