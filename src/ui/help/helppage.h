#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

namespace Ui {
class HelpPage;
}

namespace mirevo {

class StudySession;
class SyncFlow;

// The manual installed with the program: the README beside the executable (a portable copy, the build
// tree), else the one under share/doc/mirevo of the installation (/usr/share/doc/mirevo for the package).
// Empty when none is there.
QString manualPath(const QString &programFolder);

// "学習方法": how to study with the application, every page and key (a text inside the program), the
// display scale, the database file in use, bringing in another computer's data, and the link to the
// installed manual when there is one.
class HelpPage : public QWidget
{
    Q_OBJECT

public:
    explicit HelpPage(StudySession &session, QWidget *parent = nullptr);
    ~HelpPage() override;

    // Opens the manual (the link's file) with the desktop's viewer and shows the link as visited (purple),
    // whether or not a viewer opened.
    void Label112Click();
    // The manual's file the link opens; empty when none was found.
    QString manual() const { return m_manual; }
    // For tests: the manual looked up for another program folder.
    void setProgramFolder(const QString &folder);

    // Names the database file in use, so the learner knows which file to copy or back up.
    void showDatabaseFile(const QString &path);

    // "別のPCの学習データを取り込む…": the session's merge with its file dialog, confirmation, progress and
    // result (see MergeFlow). Enabled once the session has opened a file it can write.
    void btnMergeOtherClick();

    // The sync folder ("同期フォルダ", see SyncFlow): "フォルダを選ぶ…" asks for a folder (a folder dialog;
    // cancelling keeps the one there is), setSyncFolder stores one (empty: no syncing) and syncs;
    // "今すぐ同期" merges the other computers' snapshots now.
    void btnSyncFolderClick();
    void setSyncFolder(const QString &folder);
    void btnSyncNowClick();
    // The window's start and close: a sync once the window is painted; a sync under way waited for
    // before the session shuts down, and this file's snapshot written after it.
    void startSync(bool byItself = false);
    void finishSync();
    void snapshotAtClose();
    // "表示倍率": stored for the next start; the note says when it differs from the scale of this run.
    void cbxDisplayScaleChange();
    // "選択実行の後、［問題と解答］を開く": kept in the database at once.
    void chkOpenStudyClick();
    // For tests: the scale this run started with (else the one main chose).
    void setScaleInEffect(int percent);

    // Tests replace the opener so that no browser starts; it returns whether the address opened.
    using Opener = std::function<bool(const QUrl &)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int scaleInEffect() const;
    void keepFirstStartScale();
    // The settings row: the display scale and its note, and the study page after a selection.
    void showDisplayScale();

    std::unique_ptr<Ui::HelpPage> ui;
    StudySession &m_session;
    Opener m_opener;
    QString m_manual;
    QString m_databasePath;
    SyncFlow *m_sync = nullptr;
    void showSync();
    int m_scaleInEffect = -1; // -1: the one main chose
};

} // namespace mirevo
