/*
 * Runs a CSV export from the choice of a file to the report of its outcome. exportCsv() asks
 * choose() for a path, hands that path and a progress callback to the caller's write function, and
 * turns what comes back into a signal, a silent return or a message. choose() starts from
 * suggestedPath(), which draws on the names remembered from earlier choices, and records each
 * accepted name for the next call. The list model rewords two columns of the file dialog that
 * choose() opens.
 */
#include "ui/stats/csvsavedialog.h"

#include "core/storage/clock.h"
#include "core/storage/dataset.h"
#include "ui/widgets/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QStandardPaths>
#include <QMessageBox>
#include <QProgressDialog>

namespace mirevo {

namespace {
// An export that would take longer than this shows its progress.
constexpr int kProgressAfterMs = 500;

QString reasonText(const csv::CsvError &error)
{
    // The full disk is tested first, so a file that could not be created for lack of space is
    // reported as that and not as a matter of permissions.
    QString why;
    if (error.fault() == DbFault::DiskFull)
        why = QStringLiteral("ディスクの空き容量が不足しています。");
    else if (error.kind() == csv::CsvError::Kind::Open)
        why = QStringLiteral("ファイルを作成できません。書き込みが許可されていないフォルダか、フォルダの名前か、"
                             "他のプログラムが使用中のファイルです。");
    else
        why = QStringLiteral("書き込みの途中で失敗しました。");
    // The writer's own reason, when it has one, follows in parentheses on a new line; without one
    // no empty pair of parentheses appears.
    return error.reason().isEmpty() ? why : why + QStringLiteral("\n(") + error.reason() + u')';
}

// What became of the file the learner chose: an export that failed never leaves a part of itself.
QString whatIsLeft(bool existed)
{
    // The caller has to find out whether the file existed before writing starts. Both sentences
    // also rely on the write function leaving the chosen path alone when it throws.
    return existed ? QStringLiteral("元のファイルはそのまま残っています。") : QStringLiteral("ファイルは作られていません。");
}
} // namespace

QVariant JapaneseFileListModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // In a QFileSystemModel column 2 is the type and column 3 the modification date. Other
    // columns, other roles such as icons, and any other source model go through unchanged.
    if (role != Qt::DisplayRole || !files || (index.column() != 2 && index.column() != 3))
        return QIdentityProxyModel::data(index, role);
    // The file model understands its own indexes only, so the proxy's index is mapped before it is
    // asked for a date or file info.
    const QModelIndex source = mapToSource(index);
    if (index.column() == 3)
        return QLocale(QLocale::Japanese, QLocale::Japan).toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
    const QFileInfo info = files->fileInfo(source);
    if (info.isDir())
        return QStringLiteral("フォルダー");
    // suffix() is what follows the last dot: "a.tar.gz" reads "GZ ファイル", and "README" reads plain
    // "ファイル".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix.toUpper() + QStringLiteral(" ファイル");
}

// The clock is kept by reference and has to outlive this object.
CsvSaveDialog::CsvSaveDialog(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("SaveDialog1"));
}

QString CsvSaveDialog::suggestedPath(const QString &title) const
{
    // The same export again in this run: the name chosen for it last, which may be the learner's own.
    const QString again = m_lastNames.value(title);
    // Just the folder has to exist still; a remembered file that has since been deleted is offered
    // again all the same.
    if (!again.isEmpty() && QFileInfo(QFileInfo(again).absolutePath()).isDir())
        return again;
    // m_lastName is shared by all titles, so the first export of one kind opens in the folder last
    // used for another.
    QString folder = m_lastName.isEmpty() ? QString() : QFileInfo(m_lastName).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is the last resort, for a system without a usable documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The title 解答履歴 on 5 March 2024 gives 解答履歴_20240305.csv.
    const QString name = title + u'_' + m_clock.today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

QString CsvSaveDialog::choose(QWidget *parent, const QString &title)
{
    QString offered = suggestedPath(title);
    // Each round builds a new dialog. The loop ends with a cancel or an accepted name; declining
    // to replace a file starts another round with that name filled in.
    for (;;) {
        QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"));
        dialog.setObjectName(objectName());
        // Qt's own dialog in Japanese, also on a system whose locale is not: its texts come from Qt's
        // translations, its dates and type names from the list below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        // A proxy model takes effect in Qt's own dialog only, so the option above has to be set
        // first. The dialog owns the model, which goes with it at the end of the round.
        dialog.setProxyModel(new JapaneseFileListModel(&dialog));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("CSVファイル(*.csv)"));
        // selectedFiles() already carries this suffix, so typing "a" makes the check below look
        // for "a.csv", the name that would really be written.
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        // The question below is asked in the window's language.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名"));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類"));
        if (!offered.isEmpty()) {
            dialog.setDirectory(QFileInfo(offered).absolutePath());
            dialog.selectFile(QFileInfo(offered).fileName());
        }
        // A cancel leaves the remembered names as they were.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
        if (QFileInfo::exists(path) && !QFileInfo(path).isDir()) {
            const auto answer = QMessageBox::question(
                parent, QStringLiteral("名前を付けて保存の確認"),
                QStringLiteral("%1 は既に存在します。\n置き換えますか?").arg(path), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No);
            // No is the default button, and anything but a clear Yes keeps the existing file.
            if (answer != QMessageBox::Yes) {
                offered = path; // back to the dialog, as desktop programs do
                continue;
            }
        }
        // Remembered before anything is written, so an export that then fails offers the same name
        // at the next try.
        m_lastName = path;
        m_lastNames.insert(title, path);
        return path;
    }
}

bool CsvSaveDialog::exportCsv(QWidget *parent, Dataset &rows, const QString &title, const Write &write)
{
    const QString path = choose(parent, title);
    if (path.isEmpty())
        return false;

    QProgressDialog progress(QStringLiteral("CSVファイルを出力しています…\n%1").arg(path), QStringLiteral("中止"), 0,
                             rows.recordCount(), parent);
    progress.setObjectName(QStringLiteral("csvProgress"));
    progress.setWindowTitle(QStringLiteral("CSV出力"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // Without these two the dialog would reset and hide itself on reaching its maximum, while
    // write() may still be at work.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const csv::CsvProgress report = [&](qint64 written) {
        // The count is held at the maximum before it is narrowed to int. For a modal dialog
        // setValue() also processes events, which is how a click on 中止 gets through for the next
        // line to return false to the writer.
        progress.setValue(int(std::min<qint64>(written, progress.maximum())));
        return !progress.wasCanceled();
    };
    // Looked up before write() runs: afterwards a file at this path could be the export's own, and
    // the failure message could not tell the two cases apart.
    const bool existed = QFileInfo::exists(path);
    try {
        // False without an exception counts as a cancel: no message, no signal, and the list is
        // not moved to its last row.
        if (!write(path, report))
            return false;
        rows.last();
        emit saved(path);
        return true;
    } catch (const csv::CsvError &error) {
        const bool full = error.fault() == DbFault::DiskFull;
        // arg() with several strings replaces all the markers in one pass, so a "%1" within a file
        // name is not taken for a placeholder.
        messages::critical(parent, QStringLiteral("%1CSVファイルを保存できませんでした。%2\n"
                                                  "ファイル: %3\n理由: %4\n%5")
                                       .arg(full ? QStringLiteral("ディスクの空き容量が不足しているため、") : QString(),
                                            whatIsLeft(existed), error.path(), reasonText(error),
                                            full ? QStringLiteral("空き容量を増やすか、別のドライブを選んで、もう一度出力してください。")
                                                 : QStringLiteral("書き込みのできる場所と名前を選んで、もう一度出力してください。")));
    } catch (const DbError &error) {
        messages::databaseError(parent, error, QStringLiteral("CSVファイルを保存できませんでした。") + whatIsLeft(existed));
    }
    return false;
}

} // namespace mirevo
