#include "ui/stats/pointspage.h"

#include "ui_pointspage.h"

namespace mirevo {

PointsPage::PointsPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::PointsPage>())
{
    ui->setupUi(this);
}

PointsPage::~PointsPage() = default;

void PointsPage::showPointCount(int count)
{
    ui->edtPointAllRC->setText(QString::number(count));
}

} // namespace mirevo
