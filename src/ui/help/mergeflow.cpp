/*
 * Takes the learner through bringing in another computer's data: choose a file, count what it
 * would bring, confirm, merge, report. Counting and merging each run as a DatabaseJob on its own
 * thread, while runJob holds the caller in a local event loop behind a modal progress dialog.
 * Results return through shared objects that the worker fills and run reads once the job is over.
 * Each step can end the flow, and the session reloads its views only after a merge that ended
 * without refusal or fault.
 */
#include "ui/help/mergeflow.h"

#include "core/session/studysession.h"
#include "core/storage/clock.h"
#include "core/storage/databasejob.h"
#include "ui/widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QEventLoop>
#include <QProgressDialog>

#include <memory>
#include <optional>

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
    // An empty start folder leaves the dialog at its own default place.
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
    // Only the labels change; the buttons keep their standard identities, so the result can still
    // be compared with Ok. Escape or closing the box counts as Cancel.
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

// What a job on the other file came to: a refusal of the file, or a fault of the learner's file.
struct JobEnd
{
    // At most a refusal is written by the worker and an error by the finished handler; both empty
    // means the work went through.
    std::optional<merge::Refused> refusal;
    std::optional<DbError> error;
};

// Runs work on a thread of its own beside a modal progress dialog (busy until a total is told), and
// returns once it is through; the window goes on painting meanwhile.
JobEnd runJob(QWidget *parent, const QString &databasePath, const QString &label,
              const std::function<void(Database &db, const merge::Progress &progress)> &work)
{
    // The empty button text leaves out a cancel button, and the range 0 to 0 shows a busy bar. The
    // preview reports no progress, so its bar stays that way.
    QProgressDialog progress(label, QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("dlgMergeProgress"));
    progress.setWindowTitle(kTitle);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    // Without these two settings the dialog would reset and hide itself on reaching the maximum,
    // although the job may still be working.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    auto end = std::make_shared<JobEnd>();
    // A refusal is caught on the worker's side and kept in the shared end; a DbError is left to
    // the job, which delivers it with finished.
    DatabaseJob job(databasePath, [end, work](Database &db, const DatabaseJob::Progress &told) {
        try {
            work(db, told);
        } catch (const merge::Refused &refusal) {
            end->refusal = refusal;
        }
    });
    QEventLoop loop;
    QObject::connect(&job, &DatabaseJob::progressed, &progress, [&](qint64 done, qint64 total) {
        // The maximum is set before the value so that the value fits its range: a first report of
        // 20 out of 500 turns the busy bar into 0 to 500, then shows 20.
        if (progress.maximum() != int(total))
            progress.setMaximum(int(total));
        progress.setValue(int(done));
    });
    QObject::connect(&job, &DatabaseJob::finished, &loop, [&](const std::optional<DbError> &error) {
        end->error = error;
        loop.quit();
    });
    // Started only after both connections are made; a finished signal missed here would leave the
    // loop below running for good.
    job.start();
    // Painting and the job's signals are handled, but clicks and keys are held back, so the
    // learner cannot start another action from inside this loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread must be over before end is read and before job, a local object, is destroyed.
    job.wait();
    progress.close();
    return *end;
}

// A refusal or a fault told, ending the flow with nothing changed.
bool endedWell(QWidget *parent, const JobEnd &end)
{
    if (end.refusal)
        refused(parent, *end.refusal);
    else if (end.error)
        messages::databaseError(parent, *end.error, QStringLiteral("別のPCの学習データは取り込んでいません。"));
    return !end.refusal && !end.error;
}

} // namespace

bool MergeFlow::run(QWidget *parent, const QString &startFolder) const
{
    const QString path = chooseFile(parent, startFolder);
    if (path.isEmpty())
        return false;

    // Path and time are taken here so that the workers need not touch the session. Both jobs get
    // the same time, however long the confirmation stays open.
    const QString databasePath = session.databasePath();
    const QDateTime now = session.clock().now();
    auto counts = std::make_shared<merge::Counts>();
    JobEnd end = runJob(parent, databasePath, QStringLiteral("取り込むファイルを確かめています…"),
                        [counts, path, now](Database &db, const merge::Progress &) { *counts = merge::preview(db, path, now); });
    if (!endedWell(parent, end))
        return false;
    // Ends before the confirmation and the merge, so no backup is made when there is nothing to
    // bring in.
    if (counts->nothing()) {
        messages::info(parent, QStringLiteral("解答と起動履歴は、すべて取り込み済みです。取り込むものはありません。\n%1")
                                   .arg(messages::pathText(path)));
        return false;
    }
    if (!confirm(parent, *counts, path))
        return false;

    auto merged = std::make_shared<merge::Merged>();
    end = runJob(parent, databasePath, QStringLiteral("別のPCの学習データを取り込んでいます…"),
                 [merged, path, now](Database &db, const merge::Progress &progress) {
                     *merged = merge::mergeFrom(db, path, now, progress);
                 });
    if (!endedWell(parent, end))
        return false;
    // Another connection wrote the file: every view reads it again.
    session.reloadAfterMerge();
    if (merged->backup.isEmpty()) {
        messages::info(parent, QStringLiteral("%1を取り込みました。").arg(merge::countsText(merged->counts)));
    } else {
        messages::info(parent, QStringLiteral("%1を取り込みました。\n取り込む前の学習データのコピー:\n%2")
                                   .arg(merge::countsText(merged->counts), messages::pathText(merged->backup)));
    }
    // Judged by what the merge itself counted, not by the earlier preview.
    return !merged->counts.nothing();
}

} // namespace mirevo
