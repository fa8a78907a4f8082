#pragma once

#include "core/stats/ratebands.h"

#include <QColor>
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
        ShowsBand,      // the selected cell keeps its band and the grid's text colour, inside a dark frame
    };
    // How a cell is painted: its background, its text and, for the selected cell, its frame.
    struct Look
    {
        QColor background;
        QColor text;
        QColor frame; // invalid: no frame
    };
    // The look of a cell in a row of the band (none: a row without a rate), as ShowsBand paints it.
    static Look look(std::optional<RateBand> band, bool selected, const QPalette &palette);
    static constexpr int kFrameWidth = 2;
    // The band of a row; none for a row without a rate.
    using BandOfRow = std::function<std::optional<RateBand>(int row)>;

    RateBandDelegate(BandOfRow bandOfRow, Selected selected, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The band of a rate column that holds whole numbers already.
    static BandOfRow wholeRate(const Dataset &rates, const QString &column);

private:
    BandOfRow m_bandOfRow;
    Selected m_selected;
};

} // namespace mirevo
