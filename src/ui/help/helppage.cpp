/*
 * Fills the help page and keeps its settings, sync row, merge button and manual link in step with
 * the session. The constructor leaves the merge and sync buttons off; the session's Opened change
 * then sets them by whether the file can be written. Clicks store through the session or hand over
 * to MergeFlow and SyncFlow. After a setting or the sync folder is changed, showDisplayScale or
 * showSync reads the state back, so the widgets display what is stored and not what was clicked.
 */
#include "ui/help/helppage.h"

#include "ui_helppage.h"

#include "core/session/studysession.h"
#include "core/settings/displayscale.h"
#include "ui/app/startup.h"
#include "ui/help/mergeflow.h"
#include "ui/help/syncflow.h"
#include "ui/widgets/readonlyguard.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QMouseEvent>

// The help text's resource, linked from a static library: registered by hand.
static void initHelpResource()
{
    // The macro declares an external function, so it must be used outside any namespace; that is
    // why this helper stands before mirevo opens.
    Q_INIT_RESOURCE(help);
}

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
    // The first regular file wins. For the program folder /opt/mirevo/bin with only the second
    // candidate present, the canonical path drops the ".." and gives
    // /opt/mirevo/share/doc/mirevo/README.md, which is also the text the link shows.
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
    // The help is carried inside the program, so it is there wherever the program was copied.
    initHelpResource();
    QFile help(QStringLiteral(":/help/help.html"));
    if (help.open(QIODevice::ReadOnly))
        ui->txtHelp->setHtml(QString::fromUtf8(help.readAll()));
    ui->txtHelp->setFont(uiFont(16));
    // The percentage travels as the item's data: showDisplayScale finds the row by it and
    // cbxDisplayScaleChange reads it back, so the shown text is free to change.
    for (const int percent : displayscale::choices())
        ui->cbxDisplayScale->addItem(displayscale::text(percent), percent);
    showDisplayScale();
    // activated and clicked come from the user only. The setCurrentIndex and setChecked calls in
    // showDisplayScale do not raise them, so refreshing the row never stores anything.
    connect(ui->cbxDisplayScale, &QComboBox::activated, this, &HelpPage::cbxDisplayScaleChange);
    connect(ui->chkOpenStudy, &QCheckBox::clicked, this, &HelpPage::chkOpenStudyClick);
    // A label has no clicked signal, so eventFilter watches for the mouse release instead.
    ui->Label112->installEventFilter(this);
    setProgramFolder(QCoreApplication::applicationDirPath());
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    ui->btnMergeOther->setEnabled(false);
    connect(ui->btnMergeOther, &QPushButton::clicked, this, &HelpPage::btnMergeOtherClick);
    // showSync uses m_sync without a null check, so nothing may call it before this line.
    m_sync = new SyncFlow(session, this);
    for (QPushButton *button : {ui->btnSyncFolder, ui->btnSyncNow})
        button->setEnabled(false);
    connect(ui->btnSyncFolder, &QPushButton::clicked, this, &HelpPage::btnSyncFolderClick);
    connect(ui->btnSyncNow, &QPushButton::clicked, this, &HelpPage::btnSyncNowClick);
    connect(m_sync, &SyncFlow::statusChanged, ui->lblSyncStatus, &QLabel::setText);
    connect(m_sync, &SyncFlow::finished, this, &HelpPage::showSync);
    // Order matters here: keepFirstStartScale may store a scale, and showDisplayScale after it
    // then shows that stored value.
    connect(&session, &StudySession::changed, this, [this](const SessionChange &change) {
        if (change.kind == SessionChange::Kind::Opened) {
            ui->btnMergeOther->setEnabled(m_session.isOpen() && !m_session.readOnly());
            showSync();
            keepFirstStartScale();
            showDisplayScale();
        }
    });
}

// Defined here because the unique_ptr needs the complete Ui::HelpPage to delete it, and the header
// only declares that class.
HelpPage::~HelpPage() = default;

int HelpPage::scaleInEffect() const
{
    // Zero counts as a set value and means the desktop's own scaling; only a negative value falls
    // back to the scale found at startup.
    return m_scaleInEffect >= 0 ? m_scaleInEffect : startup::displayScaleAtStart();
}

void HelpPage::setScaleInEffect(int percent)
{
    m_scaleInEffect = percent;
    showDisplayScale();
}

void HelpPage::keepFirstStartScale()
{
    // The scale a first start chose to fit the screen becomes the learner's own, shown and kept.
    const int atStart = scaleInEffect();
    // A stored scale of 0 means none was chosen yet. Any other value is the learner's choice and
    // is left alone. isOpen is asked first, before the session is asked for the setting.
    if (atStart <= 0 || !m_session.isOpen() || m_session.readOnly() || m_session.displayScale() != 0)
        return;
    guarded(this, [&] { m_session.setDisplayScale(atStart); });
}

void HelpPage::showDisplayScale()
{
    const int stored = m_session.isOpen() ? m_session.displayScale() : 0;
    const int inEffect = scaleInEffect();
    // The stored scale comes first, then the one in effect, then the first choice. Stored 150 with
    // 125 in effect selects 150 and the note announces it for the next start; stored 0 with 125 in
    // effect selects 125 and shows the general note.
    const int shown = stored > 0 ? stored : (inEffect > 0 ? inEffect : displayscale::choices().constFirst());
    // findData gives -1 for a percentage that is not among the choices, which leaves the box
    // without a selection.
    ui->cbxDisplayScale->setCurrentIndex(ui->cbxDisplayScale->findData(shown));
    ui->cbxDisplayScale->setEnabled(m_session.isOpen() && !m_session.readOnly());
    ui->chkOpenStudy->setChecked(m_session.opensStudyAfterSelection());
    ui->chkOpenStudy->setEnabled(m_session.isOpen() && !m_session.readOnly());
    if (inEffect == 0)
        ui->lblDisplayScaleNote->setText(QStringLiteral("デスクトップの拡大率 (QT_SCALE_FACTOR) で表示しています"));
    else if (shown != inEffect)
        ui->lblDisplayScaleNote->setText(QStringLiteral("次回の起動から %1 で表示します").arg(displayscale::text(shown)));
    else
        ui->lblDisplayScaleNote->setText(QStringLiteral("画面全体の大きさ（次回の起動から変わります）"));
}

void HelpPage::chkOpenStudyClick()
{
    const bool open = ui->chkOpenStudy->isChecked();
    guarded(this, [&] { m_session.setOpensStudyAfterSelection(open); }, QStringLiteral("設定は変わりません。"));
    showDisplayScale(); // a failed store shows the stored choice again
}

void HelpPage::cbxDisplayScaleChange()
{
    const int percent = ui->cbxDisplayScale->currentData().toInt();
    guarded(this, [&] { m_session.setDisplayScale(percent); }, QStringLiteral("表示倍率は変わりません。"));
    showDisplayScale(); // a failed store shows the stored scale again
}

bool HelpPage::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, since only mouse events may be read as QMouseEvent.
    // Returning true ends the event's handling, so the label does not see the release.
    if (watched == ui->Label112 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label112Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpPage::showDatabaseFile(const QString &path)
{
    // The path is kept as given, because btnMergeOtherClick takes its start folder from it; only
    // the label gets native separators.
    m_databasePath = path;
    ui->lblDatabaseFile->setText(QStringLiteral("学習データのファイル: ") + QDir::toNativeSeparators(path));
}

void HelpPage::setProgramFolder(const QString &folder)
{
    // An empty result hides both labels and also makes Label112Click return at once.
    m_manual = manualPath(folder);
    // Without the file beside this copy the help above is all there is: no link to nowhere.
    ui->Label83->setVisible(!m_manual.isEmpty());
    ui->Label112->setVisible(!m_manual.isEmpty());
    ui->Label112->setText(QDir::toNativeSeparators(m_manual));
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
    // The buttons reflect running() at the moment of the call, so this has to be called again once
    // a sync has started or ended; startSync and SyncFlow::finished see to that.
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
    // setFolder also starts the sync. Its result is not needed here: showSync reads the folder
    // back, so after a failed store the earlier one is shown again.
    m_sync->setFolder(folder);
    showSync();
}

void HelpPage::btnSyncNowClick()
{
    startSync();
}

void HelpPage::startSync(bool byItself)
{
    // start returns while the merge is still running on its own thread, so the showSync that
    // follows can switch the buttons off for that time.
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
