/*
 * Asks for a file name and writes a dataset to it as CSV through a function the caller supplies,
 * behind a progress window that can cancel. exportCsv calls choose first and stops on an empty
 * path; then it gives write the path and a callback that takes the count written and answers
 * whether to go on. It returns true only after write succeeds. A false from write is passed on
 * without a message, while a CSV or database error is shown first.
 */
#include "ui/stats/csvsavedialog.h"

#include "core/storage/dataset.h"
#include "ui/widgets/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

namespace mirevo {

namespace {
// An export that would take longer than this shows its progress.
constexpr int kProgressAfterMs = 500;

QString reasonText(const csv::CsvError &error)
{
    const QString why = error.kind() == csv::CsvError::Kind::Open
        ? QStringLiteral("ファイルを作成できません。書き込みが許可されていないフォルダか、フォルダの名前か、"
                         "他のプログラムが使用中のファイルです。")
        : QStringLiteral("書き込みの途中で失敗しました。ディスクの空きが足りない可能性があります。");
    return why + QStringLiteral("\n(") + error.reason() + u')';
}
} // namespace

CsvSaveDialog::CsvSaveDialog(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SaveDialog1"));
}

QString CsvSaveDialog::choose(QWidget *parent)
{
    QString offered = m_lastName;
    // Each turn builds a new dialog, until a path is accepted or the learner cancels, which gives
    // an empty text. m_lastName changes only for an accepted path, so a cancel keeps the earlier
    // suggestion.
    for (;;) {
        QFileDialog dialog(parent, QStringLiteral("名前を付けて保存"));
        dialog.setObjectName(objectName());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("CSVファイル(*.csv)"));
        // A typed name of report becomes report.csv before the existence check, so the question
        // concerns the file that would be written.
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
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString path = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
        if (QFileInfo::exists(path) && !QFileInfo(path).isDir()) {
            const auto answer = QMessageBox::question(
                parent, QStringLiteral("名前を付けて保存の確認"),
                QStringLiteral("%1 は既に存在します。\n置き換えますか?").arg(path), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                offered = path; // back to the dialog, as desktop programs do
                continue;
            }
        }
        m_lastName = path;
        return path;
    }
}

bool CsvSaveDialog::exportCsv(QWidget *parent, Dataset &rows, const Write &write)
{
    const QString path = choose(parent);
    if (path.isEmpty())
        return false;

    QProgressDialog progress(QStringLiteral("CSVファイルを出力しています…\n%1").arg(path), QStringLiteral("中止"), 0,
                             rows.recordCount(), parent);
    progress.setObjectName(QStringLiteral("csvProgress"));
    progress.setWindowTitle(QStringLiteral("CSV出力"));
    // With a modal progress dialog setValue also processes events, which is how a click on the
    // cancel button is noticed while write is running.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // At the maximum the dialog would otherwise reset and hide itself while write may still be
    // finishing the file.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const csv::CsvProgress report = [&](qint64 written) {
        // The count is held to the dialog's maximum, which also keeps the cast to int in range.
        progress.setValue(int(std::min<qint64>(written, progress.maximum())));
        return !progress.wasCanceled();
    };
    try {
        if (!write(path, report))
            return false;
        rows.last();
        return true;
    } catch (const csv::CsvError &error) {
        // Both texts go into one arg call, so a %2 within the file's path is not taken for the
        // second placeholder.
        messages::critical(parent, QStringLiteral("CSVファイルを保存できませんでした。ファイルは作られていません。\n"
                                                  "ファイル: %1\n理由: %2\n"
                                                  "書き込みのできる場所と名前を選んで、もう一度出力してください。")
                                       .arg(error.path(), reasonText(error)));
    } catch (const DbError &error) {
        messages::databaseError(parent, error, QStringLiteral("CSVファイルを保存できませんでした。ファイルは作られていません。"));
    }
    return false;
}

} // namespace mirevo
