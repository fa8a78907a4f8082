#include "ui/app/helppage.h"

#include "ui_helppage.h"

#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QMouseEvent>

namespace mirevo {

namespace {
void setTextColour(QWidget *label, const QColor &colour)
{
    setColour(label, QPalette::WindowText, colour);
}
} // namespace

HelpPage::HelpPage(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::HelpPage>())
{
    ui->setupUi(this);
    QFont link = uiFont(15);
    link.setUnderline(true);
    ui->Label112->setFont(link);
    setTextColour(ui->Label112, Qt::blue);
    // Coloured texts: the timer's slow colour, the two red study rules and the blue notes.
    for (auto *label : {ui->Label65})
        setTextColour(label, kSlowAnswerColour);
    for (auto *label : {ui->Label80, ui->Label81})
        setTextColour(label, Qt::red);
    for (auto *label : {ui->Label82, ui->Label84})
        setTextColour(label, Qt::blue);
    ui->Label112->setText(kHomePageUrl);
    ui->Label112->installEventFilter(this);
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    ui->btnMergeOther->setEnabled(false);
    connect(ui->btnMergeOther, &QPushButton::clicked, this, &HelpPage::btnMergeOtherClick);
}

// Defined here because unique_ptr needs the complete Ui::HelpPage to delete it, and the header
// only declares it.
HelpPage::~HelpPage() = default;

// Turns a left-button release on Label112 into a click and consumes it; other events go on to
// QWidget.
bool HelpPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Label112 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label112Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpPage::showDatabaseFile(const QString &path)
{
    // The path is also kept for the merge, whose file dialog opens in its folder or, without a
    // path, in the home folder.
    m_databasePath = path;
    ui->lblDatabaseFile->setText(QStringLiteral("学習データのファイル: ") + QDir::toNativeSeparators(path));
}

void HelpPage::setMergeFlow(MergeFlow flow)
{
    m_mergeFlow = std::move(flow);
    ui->btnMergeOther->setEnabled(bool(m_mergeFlow.merge));
}

void HelpPage::btnMergeOtherClick()
{
    if (!m_mergeFlow.merge)
        return;
    // The other computer's copy is usually put beside this one (or on a memory stick): start there.
    m_mergeFlow.run(this, m_databasePath.isEmpty() ? QDir::homePath() : QFileInfo(m_databasePath).absolutePath());
}

void HelpPage::Label112Click()
{
    // Whether a browser opened is not examined: the link turns visited either way.
    m_opener(QUrl(ui->Label112->text()));
    setTextColour(ui->Label112, kLinkVisitedColour);
}

} // namespace mirevo
