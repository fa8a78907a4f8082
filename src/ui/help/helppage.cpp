#include "ui/help/helppage.h"

#include "ui_helppage.h"

#include "core/session/studysession.h"
#include "ui/help/mergeflow.h"
#include "ui/help/syncflow.h"
#include "ui/widgets/readonlyguard.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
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

QString manualPath(const QString &programFolder)
{
    const QDir here(programFolder);
    const QStringList candidates{here.filePath(QStringLiteral("README.md")),
                                 here.filePath(QStringLiteral("../share/doc/mirevo/README.md")),
                                 QStringLiteral("/usr/share/doc/mirevo/README.md")};
    for (const QString &candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    return {};
}

HelpPage::HelpPage(StudySession &session, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::HelpPage>()), m_session(session)
{
    ui->setupUi(this);
    showDatabaseFile(session.databasePath());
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
    ui->Label112->installEventFilter(this);
    setProgramFolder(QCoreApplication::applicationDirPath());
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    ui->btnMergeOther->setEnabled(false);
    connect(ui->btnMergeOther, &QPushButton::clicked, this, &HelpPage::btnMergeOtherClick);
    m_sync = new SyncFlow(session, this);
    for (QPushButton *button : {ui->btnSyncFolder, ui->btnSyncNow})
        button->setEnabled(false);
    connect(ui->btnSyncFolder, &QPushButton::clicked, this, &HelpPage::btnSyncFolderClick);
    connect(ui->btnSyncNow, &QPushButton::clicked, this, &HelpPage::btnSyncNowClick);
    connect(m_sync, &SyncFlow::statusChanged, ui->lblSyncStatus, &QLabel::setText);
    connect(m_sync, &SyncFlow::finished, this, &HelpPage::showSync);
    connect(&session, &StudySession::changed, this, [this](const SessionChange &change) {
        if (change.kind == SessionChange::Kind::Opened) {
            ui->btnMergeOther->setEnabled(m_session.isOpen() && !m_session.readOnly());
            showSync();
        }
    });
}

HelpPage::~HelpPage() = default;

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
    m_databasePath = path;
    ui->lblDatabaseFile->setText(QStringLiteral("学習データのファイル: ") + QDir::toNativeSeparators(path));
}

void HelpPage::setProgramFolder(const QString &folder)
{
    m_manual = manualPath(folder);
    ui->Label112->setText(m_manual.isEmpty() ? QStringLiteral("（説明書が見つかりません）")
                                             : QDir::toNativeSeparators(m_manual));
    ui->Label112->setEnabled(!m_manual.isEmpty());
    ui->Label112->setToolTip(m_manual.isEmpty() ? QString() : QStringLiteral("クリックすると説明書を開きます"));
}

void HelpPage::btnMergeOtherClick()
{
    if (!canStore(this, m_session, QStringLiteral("別のPCの学習データは取り込まれていません。")))
        return;
    // A sync under way writes the same file: it ends first.
    m_sync->finish();
    const MergeFlow flow{m_session};
    // The other computer's copy is usually put beside this one (or on a memory stick): start there.
    flow.run(this, m_databasePath.isEmpty() ? QDir::homePath() : QFileInfo(m_databasePath).absolutePath());
}

void HelpPage::showSync()
{
    const bool writable = m_session.isOpen() && !m_session.readOnly();
    const QString folder = m_sync->folder();
    ui->edtSyncFolder->setText(QDir::toNativeSeparators(folder));
    ui->btnSyncFolder->setEnabled(writable && !m_sync->running());
    ui->btnSyncNow->setEnabled(writable && !folder.isEmpty() && !m_sync->running());
    ui->lblSyncLast->setText(m_sync->lastSync());
}

void HelpPage::btnSyncFolderClick()
{
    const QString start = m_sync->folder().isEmpty() ? QDir::homePath() : m_sync->folder();
    QFileDialog dialog(this, QStringLiteral("同期フォルダを選択 (2台のPCで共有するフォルダ)"), start);
    dialog.setObjectName(QStringLiteral("dlgSyncFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("選択"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    setSyncFolder(dialog.selectedFiles().constFirst());
}

void HelpPage::setSyncFolder(const QString &folder)
{
    m_sync->setFolder(folder);
    showSync();
}

void HelpPage::btnSyncNowClick()
{
    startSync();
}

void HelpPage::startSync(bool byItself)
{
    m_sync->start(byItself);
    showSync();
}

void HelpPage::finishSync()
{
    m_sync->finish();
}

void HelpPage::snapshotAtClose()
{
    m_sync->snapshotAtClose();
}

void HelpPage::Label112Click()
{
    if (m_manual.isEmpty())
        return;
    // Whether a viewer opened is not examined: the link turns visited either way.
    m_opener(QUrl::fromLocalFile(m_manual));
    setTextColour(ui->Label112, kLinkVisitedColour);
}

} // namespace mirevo
