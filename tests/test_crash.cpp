// A learner's process killed at any moment loses no committed answer: a child process records answers
// through the program's own answer recording and reports each committed one; the test kills it with
// SIGKILL at random moments and then checks the file.
#include "fixtures.h"

#include "core/storage/schema.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace mirevo;
using namespace mirevo::test;

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLosesNoCommittedAnswer();
};

void TestCrash::killedAtRandomMomentsLosesNoCommittedAnswer()
{
    constexpr int kQuestions = 12;
    constexpr int kRounds = 20;
    TempDb t;
    for (int id = 1; id <= kQuestions; ++id)
        t.addQuestion(id);
    t.close();

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed); // the moments of the kills differ from run to run anyway
    QRandomGenerator random(seed);
    QList<QPair<int, QString>> reported; // question id, moment of the answer
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(MIREVO_CRASH_CHILD),
                    {t.path(), QString::number(round), QString::number(kQuestions)});
        QVERIFY(child.waitForStarted());
        // Most rounds are killed while answers are being stored; every fourth at any moment from the
        // start, opening the database included.
        if (round % 4 != 0)
            QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
        QThread::msleep(random.bounded(60));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // A line is complete only when its end was written: an answer reported halfway is not counted.
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QList<QByteArray> parts = lines[i].split(' ');
            reported.append({parts[0].toInt(), QString::fromUtf8(parts.mid(1).join(' '))});
        }
    }
    QVERIFY2(reported.size() >= kRounds / 2, "the child hardly ever got to store an answer");

    t.reopen();
    Database &db = t.db();
    QCOMPARE(db.scalar(Statement("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    for (const auto &[id, at] : reported) {
        const int found = db.scalar(Statement("SELECT count(*) FROM \"qbpm:qbrecord\" WHERE ID=:id AND DATE_TIME=:at")
                                        .bind(":id", id)
                                        .bind(":at", at))
                              .toInt();
        QVERIFY2(found == 1, qPrintable(QStringLiteral("answer %1 at %2 stored %3 times").arg(id).arg(at).arg(found)));
    }
    // Every question's last-answer mark and day are those of its last history row (or null, unanswered).
    const QVariant wrong = db.scalar(Statement(
        "SELECT count(*) FROM qbpm q WHERE "
        "q.HANTEI IS NOT (SELECT HANTEI FROM \"qbpm:qbrecord\" r WHERE r.ID=q.ID ORDER BY rowid DESC LIMIT 1) "
        "OR q.study_date IS NOT (SELECT study_date FROM \"qbpm:qbrecord\" r WHERE r.ID=q.ID ORDER BY rowid DESC LIMIT 1)"));
    QCOMPARE(wrong.toInt(), 0);
    qInfo("%lld answers reported committed over %d kills", qint64(reported.size()), kRounds);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "test_crash.moc"
