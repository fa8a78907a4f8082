/*
 * Shows the help page, whose home page address is a plain label made to act as a link. An event
 * filter catches the left button's release on the label and calls Label112Click, which hands the
 * label's text to the opener function and recolours it.
 */
#include "app/helppage.h"

#include "ui_helppage.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace mirevo {

namespace {
void setLinkColour(QWidget *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}
} // namespace

HelpPage::HelpPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::HelpPage>())
{
    ui->setupUi(this);
    QFont link = ui->Label112->font();
    link.setPixelSize(15);
    link.setUnderline(true);
    ui->Label112->setFont(link);
    setLinkColour(ui->Label112, Qt::blue);
    ui->Label112->setText(kHomePageUrl);
    ui->Label112->installEventFilter(this);
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// Defined here because ui_helppage.h makes Ui::HelpPage a complete type, which the unique pointer
// needs to delete it.
HelpPage::~HelpPage() = default;

bool HelpPage::eventFilter(QObject *watched, QEvent *event)
{
    // The type test comes before the cast: other kinds of event are not QMouseEvent objects.
    if (watched == ui->Label112 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label112Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpPage::Label112Click()
{
    // Whether a browser opened is not examined: the link turns visited either way.
    m_opener(QUrl(ui->Label112->text()));
    setLinkColour(ui->Label112, QColor(128, 0, 128));
}

} // namespace mirevo
