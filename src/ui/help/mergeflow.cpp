#include "ui/help/mergeflow.h"

#include "ui/widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace mirevo {

namespace {

const QString kTitle = QStringLiteral("学習データの取り込み");

QString chooseFile(QWidget *parent, const QString &startFolder)
{
    QFileDialog dialog(parent, QStringLiteral("取り込む学習データ (別のPCの qbpm.db) を選択"));
    dialog.setObjectName(QStringLiteral("dlgMergeOther"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("学習データ (*.db)"), QStringLiteral("すべてのファイル (*)")});
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類"));
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool confirm(QWidget *parent, const merge::Counts &counts, const QString &path)
{
    QMessageBox box(QMessageBox::Question, kTitle, merge::countsText(counts) + QStringLiteral("を取り込みます"),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("msgMergeConfirm"));
    box.setInformativeText(QStringLiteral("取り込むファイル:\n%1\n\n"
                                          "問題ごとの最後の解答の ○／× は、2台の解答のうち新しいほうになります。"
                                          "このPCで ○ の問題が × に変わることがあります。\n"
                                          "取り込む前に、使用中の学習データのコピーを backups フォルダに作ります。")
                               .arg(messages::pathText(path)));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("取り込む"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

// The refusal's own text: what happened to which file, and what to do.
void refused(QWidget *parent, const merge::Refused &refusal)
{
    messages::critical(parent, refusal.text());
}

} // namespace

bool MergeFlow::run(QWidget *parent, const QString &startFolder) const
{
    const QString path = chooseFile(parent, startFolder);
    if (path.isEmpty())
        return false;

    merge::Counts counts;
    try {
        BusyCursor busy;
        counts = preview(path);
    } catch (const merge::Refused &refusal) {
        refused(parent, refusal);
        return false;
    } catch (const DbError &error) {
        messages::databaseError(parent, error, QStringLiteral("別のPCの学習データは取り込んでいません。"));
        return false;
    }
    if (counts.answers == 0 && counts.runs == 0) {
        messages::info(parent, QStringLiteral("解答と起動履歴は、すべて取り込み済みです。取り込むものはありません。\n%1")
                                   .arg(messages::pathText(path)));
        return false;
    }
    if (!confirm(parent, counts, path))
        return false;

    QProgressDialog progress(QStringLiteral("別のPCの学習データを取り込んでいます…"), QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("dlgMergeProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const merge::Progress report = [&](qint64 done, qint64 total) {
        // Until the amount is known the dialog shows that it is busy (a range of 0 to 0).
        if (progress.maximum() != int(total))
            progress.setMaximum(int(total));
        progress.setValue(int(done));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        const merge::Merged merged = merge(path, report);
        progress.close();
        messages::info(parent, QStringLiteral("%1を取り込みました。\n取り込む前の学習データのコピー:\n%2")
                                   .arg(merge::countsText(merged.counts), messages::pathText(merged.backup)));
        return true;
    } catch (const merge::Refused &refusal) {
        progress.close();
        refused(parent, refusal);
    } catch (const DbError &error) {
        progress.close();
        messages::databaseError(parent, error, QStringLiteral("別のPCの学習データは取り込んでいません。"));
    }
    return false;
}

} // namespace mirevo
