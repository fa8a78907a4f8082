/*
 * Wires up the menu page's figures and leaves their values to its caller. The show methods write
 * what they are given into the form's fields, and a choice in the countdown's context menu goes
 * out as examDateWanted, so the page itself neither calculates nor stores a figure.
 */
#include "ui/app/menupage.h"

#include "ui_menupage.h"

#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QAction>

namespace mirevo {

MenuPage::MenuPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::MenuPage>())
{
    ui->setupUi(this);
    ui->edtRemainderday->setFont(uiFont(21, true));
    setColour(ui->edtRemainderday, QPalette::Text, kDaysLeftColour);

    // The learner sets the day of their own exam from the countdown's context menu.
    auto *setDate = new QAction(QStringLiteral("試験日を設定…"), ui->edtRemainderday);
    setDate->setObjectName(QStringLiteral("actSetExamDate"));
    connect(setDate, &QAction::triggered, this, &MenuPage::examDateWanted);
    ui->edtRemainderday->addAction(setDate);
    // ActionsContextMenu builds the menu from the widget's own actions; under the default policy
    // setDate would not be offered.
    ui->edtRemainderday->setContextMenuPolicy(Qt::ActionsContextMenu);
}

MenuPage::~MenuPage() = default;

SelectionPanels *MenuPage::selectionPanels() const
{
    return ui->SelectionPanels;
}

CategoryPanel *MenuPage::categoryPanel() const
{
    return ui->Panel7;
}

void MenuPage::showAllCount(int count)
{
    ui->edtAllRC->setText(QString::number(count));
}

void MenuPage::showSelectedCount(int count)
{
    ui->edtRC->setText(QString::number(count));
}

void MenuPage::showDateLine(const QString &text)
{
    ui->Label44->setText(text);
}

void MenuPage::showDaysUntilExam(int days)
{
    ui->edtRemainderday->setText(QString::number(days));
}

} // namespace mirevo
