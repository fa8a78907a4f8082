#pragma once

#include <QFont>
#include <QStringList>

namespace mirevo {

// Font heights in the window's layout are cell heights: the glyph box plus the font's internal
// leading, as desktop layouts measure them. A Japanese glyph fills its em square, so the em is about
// four fifths of the cell; with the em set to the whole height the layout's texts overrun their places.
inline int emPixels(int cellHeight)
{
    return std::max(1, (cellHeight * 4 + 2) / 5);
}

// The window's font (Tahoma, with a Japanese font for the kana and kanji) at a given cell height.
inline QFont uiFont(int cellHeight, bool bold = false)
{
    QFont font(QStringList{QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(emPixels(cellHeight));
    font.setBold(bold);
    return font;
}

// The same font with another cell height, keeping family and weight.
inline QFont withHeight(QFont font, int cellHeight)
{
    font.setPixelSize(emPixels(cellHeight));
    return font;
}

} // namespace mirevo
