#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>

class QChart;
class QChartView;
class QTableView;
class QTableWidget;

namespace mirevo {

// The look the figure panels of the review, forecast and mock pages share: a chart with a title and no
// legend, and a compact table of fixed rows whose columns fit their contents.

// A new chart in the view (which owns it from then on), square-cornered, without a legend, titled in
// bold at titlePixels.
QChart *setUpPanelChart(QChartView *view, const QString &title, int titlePixels, const QMargins &margins);

// A table without row numbers, in fontPixels (bold headers), rows 24 pixels high, each column as wide as
// its contents and stretchColumn taking the room left over.
void setUpPanelTable(QTableView *table, int fontPixels, int stretchColumn);
// The same for a table of items, with its column headers.
void setUpPanelTable(QTableWidget *table, const QStringList &headers, int fontPixels, int stretchColumn);

} // namespace mirevo
