// Two computers kept in step through one shared folder: snapshots at each close, merges at each start,
// a database copied to a second computer told apart, refusals told once per version of a file, nothing
// written when nothing changed, and a snapshot replaced while the other computer reads the folder.
#include "fixtures.h"

#include "core/answer/marks.h"
#include "core/review/reviewstate.h"
#include "core/settings/settings.h"
#include "core/storage/databasejob.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"
#include "core/sync/syncfolder.h"
#include "ui/app/tform1.h"
#include "ui/help/helppage.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

QStringList lines(Database &db, const QString &sql)
{
    QSqlQuery q = db.exec(Statement(sql));
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << (q.isNull(c) ? QStringLiteral("<null>") : q.value(c).toString());
        out << values.join(u'|');
    }
    return out;
}

// What must agree on both computers after syncing: the history as a set, the run log, each question's
// marks, the kept statistics and the review memory.
QStringList learnt(Database &db)
{
    return lines(db, "SELECT ID,DATE_TIME,ANS,HANTEI,MIS,study_date,ans_time FROM \"qbpm:qbrecord\" ORDER BY 1,2,3")
        + lines(db, "SELECT START_DATE_TIME,END_DATE_TIME,STUDY_SEC FROM \"qbpm:gcount\" ORDER BY 1")
        + lines(db, "SELECT ID,HANTEI,study_date,CKMARK FROM qbpm ORDER BY ID")
        + lines(db, "SELECT ID,answers,wrongs FROM question_counts ORDER BY ID")
        + lines(db, "SELECT study_date,ansa,misa FROM stat_day ORDER BY 1")
        + QStringList{keptMemory(db)};
}

// One computer: its database, its host name, and what it does at a start and at a close.
struct Computer
{
    TempDb &t;
    QString host;
    sync::Device device() { return sync::ensureDevice(t.db(), host); }
    sync::Outcome start(const QString &folder, const QDateTime &now)
    {
        t.reopen();
        return sync::syncFrom(t.db(), folder, device(), now);
    }
    void close(const QString &folder, const QDateTime &now)
    {
        t.addRun(now.addSecs(-1800), now);
        const sync::Device self = device();
        t.db().checkpoint();
        sync::writeSnapshot(t.path(), folder, self);
        t.close();
    }
};

// A fresh database copied to the other computer's folder (as a learner copies qbpm.db once).
void copyDatabase(TempDb &from, TempDb &to)
{
    from.db().checkpoint();
    to.close();
    QFile::remove(to.path());
    QVERIFY(QFile::copy(from.path(), to.path()));
    to.reopen();
}

// Two computers that share a folder, both starting from one database of `questions` questions copied
// from home to the laptop.
struct TwoComputers
{
    QTemporaryDir shared;
    TempDb a;
    TempDb b;
    Computer home{a, QStringLiteral("home")};
    Computer laptop{b, QStringLiteral("laptop")};
    explicit TwoComputers(int questions)
    {
        for (int id = 1; id <= questions; ++id)
            a.addQuestion(id, QStringLiteral("2023年プロマネ1"), id, 1 + id % 5);
        copyDatabase(a, b);
    }
    QString folder() const { return shared.path(); }
};

} // namespace

class TestSync : public QObject
{
    Q_OBJECT

private slots:
    void copiedDatabaseBecomesAnotherDevice();
    void twoComputersThroughOneFolder();
    void nothingChangedWritesNothing();
    void refusedOncePerVersion();
    void snapshotReplacedWhileRead();
    void helpPageSyncsNow();
    void folderMissingAtStart();
};

void TestSync::copiedDatabaseBecomesAnotherDevice()
{
    TempDb a;
    TempDb b;
    const sync::Device home = sync::ensureDevice(a.db(), QStringLiteral("home"));
    QCOMPARE(sync::ensureDevice(a.db(), QStringLiteral("home")).id, home.id); // made once
    copyDatabase(a, b);
    const sync::Device laptop = sync::ensureDevice(b.db(), QStringLiteral("laptop"));
    QVERIFY(laptop.id != home.id);
    QCOMPARE(laptop.name, QStringLiteral("laptop"));
    QVERIFY(sync::snapshotFileName(laptop) != sync::snapshotFileName(home));
    QVERIFY(sync::snapshotFileName(home).contains(QRegularExpression(QStringLiteral("^mirevo-sync-[0-9a-f-]+\\.db$"))));
}

void TestSync::twoComputersThroughOneFolder()
{
    TwoComputers two(20);
    auto &[shared, a, b, home, laptop] = two;
    QRandomGenerator random(99);
    QDateTime at = tokyo(2024, 4, 1, 8);
    auto study = [&](TempDb &t, int answers) {
        Learner learner(t.db());
        for (int i = 0; i < answers; ++i) {
            at = at.addSecs(600 + random.bounded(20000));
            learner.answer(1 + random.bounded(20), kLetters[random.bounded(4)], at);
        }
    };
    home.device();
    laptop.device();
    // The learner's own name for the laptop, as its snapshots carry it.
    settings::setValue(b.db(), QStringLiteral("sync_device_name"), QStringLiteral("ノートPC"));
    // Four days: home studies and closes, the laptop starts (merging home's), studies and closes, and
    // the next start at home merges the laptop's; sometimes both study before either syncs.
    for (int day = 0; day < 4; ++day) {
        study(a, 15);
        home.close(shared.path(), at);
        const sync::Outcome there = laptop.start(shared.path(), at.addSecs(60));
        QCOMPARE(there.refused.size(), 0);
        QCOMPARE(there.merged.size(), 1);
        QCOMPARE(there.merged.first().counts.answers, 15 + (day > 0 && day % 2 == 0 ? 10 : 0));
        study(b, 12);
        laptop.close(shared.path(), at.addSecs(120));
        const sync::Outcome here = home.start(shared.path(), at.addSecs(180));
        QCOMPARE(here.merged.size(), 1);
        QCOMPARE(here.merged.first().device, QStringLiteral("ノートPC"));
        QVERIFY(here.summary().startsWith(QStringLiteral("ノートPC から 解答 ")));
        if (day % 2) // home goes on alone before the next sync
            study(a, 10);
    }
    home.close(shared.path(), at.addSecs(240));
    laptop.start(shared.path(), at.addSecs(300));
    home.start(shared.path(), at.addSecs(360));
    QCOMPARE(learnt(b.db()), learnt(a.db()));
    QCOMPARE(keptMemory(a.db()), replayedMemory(a.db()));
    QVERIFY(sync::lastSyncLine(a.db()).startsWith(QStringLiteral("最後の同期: 2024/")));
    QVERIFY2(sync::lastSyncLine(a.db()).contains(QStringLiteral("ノートPC から 解答 ")), qPrintable(sync::lastSyncLine(a.db())));
    // The copies made before merges are kept like the daily ones: a few.
    QVERIFY(QDir(QFileInfo(a.path()).absolutePath() + QStringLiteral("/backups")).entryList({QStringLiteral("*-merge-*.db")}).size() <= 3);
}

void TestSync::nothingChangedWritesNothing()
{
    TwoComputers two(1);
    auto &[shared, a, b, home, laptop] = two;
    Learner(a.db()).answer(1, QStringLiteral("ア"), tokyo(2024, 4, 1, 9));
    home.close(shared.path(), tokyo(2024, 4, 1, 10));
    QCOMPARE(laptop.start(shared.path(), tokyo(2024, 4, 1, 11)).answers(), 1);
    laptop.t.close();
    const QMap<QString, QByteArray> once = folderBytes(b.folder());
    // The same snapshot again: nothing read, nothing written.
    const sync::Outcome again = laptop.start(shared.path(), tokyo(2024, 4, 1, 12));
    QCOMPARE(again.unchanged, 1);
    QVERIFY(again.merged.isEmpty());
    b.close();
    QCOMPARE(folderBytes(b.folder()), once);
    // The same learning written again as a new file: its version is remembered, but nothing comes in
    // and no copy is made.
    home.t.reopen();
    QTest::qWait(20); // another time on the file
    sync::writeSnapshot(a.path(), shared.path(), home.device());
    a.close();
    const sync::Outcome nothing = laptop.start(shared.path(), tokyo(2024, 4, 1, 14));
    QCOMPARE(nothing.merged.size(), 1);
    QCOMPARE(nothing.answers(), 0);
    QVERIFY(nothing.merged.first().backup.isEmpty());
    QCOMPARE(nothing.summary(), QStringLiteral("新しい解答はありません"));
}

void TestSync::refusedOncePerVersion()
{
    QTemporaryDir shared;
    TempDb a;
    a.addQuestion(1);
    Computer home{a, QStringLiteral("home")};
    const QString hostile = QDir(shared.path()).filePath(QStringLiteral("mirevo-sync-0000.db"));
    {
        TempDb other;
        other.addQuestion(1);
        other.db().exec(Statement("CREATE VIEW peek AS SELECT * FROM qbpm"));
        other.db().checkpoint();
        QVERIFY(QFile::copy(other.path(), hostile));
    }
    // A part being written never counts.
    QFile part(QDir(shared.path()).filePath(QStringLiteral("mirevo-sync-1111.db.part")));
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write("half a file");
    part.close();
    const sync::Outcome first = home.start(shared.path(), tokyo(2024, 4, 1, 9));
    QCOMPARE(first.refused.size(), 1);
    QVERIFY2(first.refused.first().text.contains(QStringLiteral("ビュー peek")), qPrintable(first.refused.first().text));
    QVERIFY2(first.refused.first().text.contains(QDir::toNativeSeparators(hostile)), qPrintable(first.refused.first().text));
    QVERIFY(QDir(QFileInfo(a.path()).absolutePath() + QStringLiteral("/backups")).entryList(QDir::Files).isEmpty());
    // Told once: the same version of the file is not tried again; a new version is.
    QCOMPARE(home.start(shared.path(), tokyo(2024, 4, 1, 10)).refused.size(), 0);
    {
        QFile f(hostile);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(4096, '\0'));
    }
    QCOMPARE(home.start(shared.path(), tokyo(2024, 4, 1, 11)).refused.size(), 1);
}

void TestSync::snapshotReplacedWhileRead()
{
    TwoComputers two(10);
    auto &[shared, a, b, home, laptop] = two;
    {
        Learner learner(a.db());
        for (int i = 0; i < 300; ++i)
            learner.answer(1 + i % 10, kLetters[i % 4], tokyo(2024, 4, 1, 8).addSecs(60 * i));
    }
    const sync::Device self = home.device();
    a.db().checkpoint();
    // Home writes its snapshot again and again while the laptop reads the folder.
    QAtomicInt stop(0);
    QAtomicInt written(0);
    std::unique_ptr<QThread> writer(QThread::create([&] {
        while (!stop.loadRelaxed()) {
            sync::writeSnapshot(a.path(), shared.path(), self);
            written.fetchAndAddRelaxed(1);
        }
    }));
    writer->start();
    while (written.loadRelaxed() == 0)
        QThread::msleep(5);
    qint64 answers = 0;
    int busy = 0;
    for (int round = 0; round < 15; ++round) {
        const sync::Outcome outcome = laptop.start(shared.path(), tokyo(2024, 4, 2, 9).addSecs(round));
        QCOMPARE(outcome.refused.size(), 0); // never half a file
        answers += outcome.answers();
        busy += outcome.busy;
        b.close();
    }
    stop.storeRelaxed(1);
    writer->wait();
    a.close();
    qInfo("%d snapshots written, %d reads found one changing", written.loadRelaxed(), busy);
    laptop.start(shared.path(), tokyo(2024, 4, 2, 10));
    QCOMPARE(b.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt(), 300);
    QVERIFY(answers <= 300);
}

void TestSync::helpPageSyncsNow()
{
    TwoComputers two(5);
    auto &[shared, a, b, home, laptop] = two;
    Learner(a.db()).answer(2, QStringLiteral("ア"), tokyo(2024, 4, 30, 9));
    Learner(a.db()).answer(3, QStringLiteral("イ"), tokyo(2024, 4, 30, 9, 5));
    const QString homeFile = sync::snapshotFileName(home.device());
    home.close(shared.path(), tokyo(2024, 4, 30, 10));
    settings::setValue(b.db(), QStringLiteral("sync_folder"), shared.path());
    b.close();
    // A third device's snapshot that is not Mirevo's: told once, in a warning.
    {
        QFile other(QDir(shared.path()).filePath(QStringLiteral("mirevo-sync-ffff.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(4096, 'x'));
    }

    WindowSession s(b, tokyo(2024, 5, 1, 8, 12));
    auto *help = s.w()->findChild<HelpPage *>();
    QVERIFY(help);
    QCOMPARE(text(s.w(), "edtSyncFolder"), QDir::toNativeSeparators(shared.path()));
    // The start's own sync runs after the first paint; the button runs one more.
    QTRY_VERIFY_WITH_TIMEOUT(text(s.w(), "lblSyncLast").contains(QStringLiteral("解答 2 件")), 10000);
    QCOMPARE(text(s.w(), "lblSyncLast"), QStringLiteral("最後の同期: 2024/05/01 08:12 home から 解答 2 件"));
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(s.w(), "btnSyncNow")->isEnabled(), 10000);
    QVERIFY(s.log.criticals().isEmpty());
    QCOMPARE(s.log.warnings().size(), 1);
    QVERIFY2(s.log.firstLines().first().contains(QStringLiteral("mirevo-sync-ffff.db")), qPrintable(s.log.texts.first()));
    QCOMPARE(s.window->findChild<StudySession *>()->database()->scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt(), 2);
    click(s.w(), "btnSyncNow");
    QTRY_VERIFY_WITH_TIMEOUT(text(s.w(), "lblSyncStatus").contains(QStringLiteral("新しい解答はありません")), 10000);
    // Closing leaves this computer's snapshot beside home's, holding what came in.
    s.window->close();
    QStringList snapshots = QDir(shared.path()).entryList({QStringLiteral("mirevo-sync-*.db")}, QDir::Files);
    snapshots.removeAll(QStringLiteral("mirevo-sync-ffff.db"));
    QCOMPARE(snapshots.size(), 2);
    QCOMPARE(s.log.texts.size(), 1); // the one warning: the refused file was not tried again
    TempDb check;
    check.close();
    QFile::remove(check.path());
    for (const QString &name : snapshots)
        if (name != homeFile)
            QVERIFY(QFile::copy(QDir(shared.path()).filePath(name), check.path()));
    check.reopen();
    QCOMPARE(check.db().scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\"")).toInt(), 2);
}

void TestSync::folderMissingAtStart()
{
    TempDb t;
    t.addQuestion(1);
    QTemporaryDir gone;
    const QString stick = gone.filePath(QStringLiteral("stick"));
    settings::setValue(t.db(), QStringLiteral("sync_folder"), stick);
    WindowSession s(t, tokyo(2024, 5, 1, 8));
    // The start's own sync: a stick not plugged in is said on the page, with no box.
    QTRY_VERIFY_WITH_TIMEOUT(text(s.w(), "lblSyncStatus").contains(QStringLiteral("見つかりません")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(s.w(), "btnSyncNow")->isEnabled(), 10000);
    QVERIFY(s.log.texts.isEmpty());
    // Asked for, it is a fault told in a box; the closing snapshot too. No folder is made.
    click(s.w(), "btnSyncNow");
    QTRY_COMPARE_WITH_TIMEOUT(s.log.criticals().size(), 1, 10000);
    QVERIFY2(s.log.firstLines().first().contains(QStringLiteral("同期フォルダ")), qPrintable(s.log.texts.first()));
    s.window->close();
    QCOMPARE(s.log.criticals().size(), 2);
    QVERIFY(!QFileInfo::exists(stick));
}

QTEST_MAIN(TestSync)
#include "test_sync.moc"
