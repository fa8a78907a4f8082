/*
 * Applies one shared look to chart views and tables that the caller has already created. The
 * overload for item tables creates the columns and then hands over to the general one.
 */
#include "ui/widgets/panelsetup.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/zoomchartview.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QTableWidget>

namespace mirevo {

QChart *setUpPanelChart(QChartView *view, const QString &title, int titlePixels, const QMargins &margins)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(margins);
    chart->setTitle(title);
    chart->setTitleFont(uiFont(titlePixels, true));
    // Deletes the chart the view showed before, so pointers to that chart must not be used
    // afterwards.
    replaceChart(view, chart);
    return chart;
}

void setUpPanelTable(QTableView *table, int fontPixels, int stretchColumn)
{
    table->verticalHeader()->hide();
    table->setFont(uiFont(fontPixels));
    table->horizontalHeader()->setFont(uiFont(fontPixels, true));
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise overwrite the stretch. The
    // column has to exist already, so a plain view needs its model set first.
    table->horizontalHeader()->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

void setUpPanelTable(QTableWidget *table, const QStringList &headers, int fontPixels, int stretchColumn)
{
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    setUpPanelTable(static_cast<QTableView *>(table), fontPixels, stretchColumn);
}

} // namespace mirevo
