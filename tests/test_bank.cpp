// The question bank: reading and checking bank folders, writing them into a database, and the
// mirevo-bank tool around that. Every database is a real SQLite file in a temporary folder.

#include "core/bank/bankdomain.h"
#include "core/bank/bankimport.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/bank/pngcheck.h"
#include "core/bank/bankwriter.h"
#include "core/editor/draftstore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace mirevo;

namespace {

// The source folder comes in as a macro that must be a string literal, since it is joined to the
// next literal at compile time. The path therefore doesn't depend on the directory the test is
// started from.
QString fixture(const QString &name)
{
    return QStringLiteral(MIREVO_SOURCE_DIR "/tests/bank/") + name;
}

QString sampleBank()
{
    return QStringLiteral(MIREVO_SOURCE_DIR "/data/sample-bank");
}

// Every row of one table as text, in storage order; figures by their hash.
QStringList rows(Database &db, const QString &table)
{
    // The table name is put into the SQL text because SQLite can't bind a name as a parameter.
    // Ordering by rowid gives a fixed order, so two snapshots can be compared as plain lists.
    QStringList result;
    QSqlQuery query = db.exec(Statement(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i) {
            const QVariant v = query.value(i);
            // A null value would turn into an empty text below. Spelling it out keeps NULL and ''
            // apart, so a change from one to the other shows up as a difference.
            if (v.isNull())
                fields << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QByteArray)
                fields << QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex());
            else
                fields << v.toString();
        }
        result << fields.join(u'|');
    }
    return result;
}

// The whole content of a database file: the three tables.
QStringList contents(const QString &path)
{
    // The table name goes in front of its rows, so a row that moved from one table to another
    // would also make two snapshots differ.
    auto db = Database::openExisting(path);
    QStringList all;
    for (const QString &table : {schema::kQuestionTable, schema::kAnswerTable, schema::kRunTable})
        all << table << rows(*db, table);
    return all;
}

struct ToolRun
{
    // Stays -1 unless a run fills it in; no test expects that value.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &arguments)
{
    // Blocks until the tool ends. The wait also fails if the program can't be started or runs
    // longer than two minutes, and qFatal then ends the whole test program, not just the current
    // test.
    QProcess process;
    process.start(QStringLiteral(MIREVO_BANK_TOOL), arguments);
    if (!process.waitForFinished(120000))
        qFatal("mirevo-bank did not finish");
    // A crashed process may still carry some exit code, so it is mapped to -1. The tests expect 0
    // for success, 1 for a refused bank, 2 for wrong arguments and 3 for a database that already
    // exists; a crash can't pass for one of them.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A database made from the small valid fixture, with one answer and one run recorded as the application
// would: the learner's history that later bank changes must leave alone.
QString databaseWithHistory(const QTemporaryDir &dir)
{
    // The file lives in the caller's temporary folder, so the returned path is good only while
    // that QTemporaryDir exists.
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    const Bank bank = readBank(fixture(QStringLiteral("valid")), pngProblem);
    if (!bank.ok())
        qFatal("valid fixture has problems");
    createBankDatabase(path, bank.questions);
    auto db = Database::openExisting(path);
    // Questions 10 and 30 get learner fields, 20 gets none. That covers both sides of a later load
    // of valid-v2: 10 is rewritten by it and 30 is absent from it.
    db->exec(Statement("UPDATE qbpm SET HANTEI='○', CKMARK='◆', study_date='2024-05-01' WHERE ID=10"));
    db->exec(Statement("UPDATE qbpm SET HANTEI='×', CKMARK=' ', study_date='2024-04-30' WHERE ID=30"));
    db->exec(Statement("INSERT INTO \"qbpm:qbrecord\" VALUES ('2023年プロマネ2',1,'プロジェクトマネジメント',14,"
                       "'プロジェクトマネジメント','WBS','ア','○','2024-05-01 10:00:00',10,0,'2024-05-01','00:00:42')"));
    db->exec(Statement("INSERT INTO \"qbpm:qbrecord\" VALUES ('2009年プロマネ1',3,'法務',23,'企業と法務',NULL,'ア','×',"
                       "'2024-04-30 21:00:00',30,1,'2024-04-30','00:01:05')"));
    // The duration is stored twice and must agree: 09:00 to 10:30 is 01:30:00, which is 5400
    // seconds.
    db->exec(Statement("INSERT INTO \"qbpm:gcount\" VALUES ('2024-05-01 09:00:00','2024-05-01 10:30:00','01:30:00',"
                       "'2024-05-01',5400)"));
    return path;
}

QByteArray pngBytes(const QImage &image)
{
    // QBuffer writes straight into this array, so the encoded image is complete as soon as save
    // returns. The format is named because there is no file suffix to take it from.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test calls the private slots as test functions. A slot whose name ends in _data is not a test
// itself: it fills the table for the test of the same name, which then runs once for each row.
// Tests share no members; each builds the files it changes in its own temporary folder, so they
// can run alone or in another order.
class TestBank : public QObject
{
    Q_OBJECT

private slots:
    void sampleBankImportsAndReadsBack();
    void csvFromASpreadsheetReadsLikeJson();
    void badBankIsReportedAndWritesNothing_data();
    void badBankIsReportedAndWritesNothing();
    void failedWriteLeavesDatabaseUnchanged();
    void oversizedFigureFileIsRefusedUnread();
    void bankGivenAsAFileIsRefused();
    void updateKeepsLearnerFieldsAndHistory();
    void createNeverReplacesAnExistingDatabase();
    void plannerStatisticsFollowTheBank();
    void pngCheck_data();
    void pngCheck();
    void helpDescribesTheCommands();
    void updateOverEditedQuestions_data();
    void updateOverEditedQuestions();
};

void TestBank::sampleBankImportsAndReadsBack()
{
    // readBank takes the figure check as a function argument. Here it is the real one, pngProblem;
    // oversizedFigureFileIsRefusedUnread passes its own instead.
    const Bank bank = readBank(sampleBank(), pngProblem);
    // The problems are printed before the check, as a failing QVERIFY would only say that ok() was
    // false.
    for (const BankProblem &p : bank.problems)
        qWarning().noquote() << p.text();
    QVERIFY(bank.ok());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    const BankSummary summary = createBankDatabase(path, bank.questions);
    QCOMPARE(summary.added, bank.questions.size());
    QVERIFY(summary.added >= 60);

    // Compare with the file as a plain JSON reader sees it, not with what readBank made of it.
    QFile file(QDir(sampleBank()).filePath(kBankJsonFile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray questions = QJsonDocument::fromJson(file.readAll()).object().value("questions").toArray();
    // The loop below walks the JSON list, so it would not notice extra questions made by readBank.
    // Equal counts close that gap.
    QCOMPARE(questions.size(), bank.questions.size());

    auto db = Database::openExisting(path);
    QSet<int> categories;
    QSet<QString> exams;
    int questionFigures = 0, explanationFigures = 0;
    // These names serve both as JSON keys and as column names, so one list drives both sides of
    // the comparison.
    const QStringList textFields = {"EXAM_NAME", "CATEGORY", "category_main", "KEYWORD", "QUEST_STATE",
                                    "ANSWER", "CORRECT", "EXPLAIN_STATE", "POINT"};
    for (const QJsonValue &value : questions) {
        const QJsonObject q = value.toObject();
        const int id = q.value("ID").toInt();
        QSqlQuery row = db->exec(Statement("SELECT * FROM qbpm WHERE ID=:id").bind(":id", id));
        QVERIFY2(row.next(), qPrintable(QString::number(id)));
        for (const QString &field : textFields) {
            // A missing key and a NULL column both read as an empty text and would compare equal.
            // Requiring text in the JSON first keeps the comparison below from passing on nothing.
            QVERIFY2(!q.value(field).toString().isEmpty(), qPrintable(QStringLiteral("%1 %2").arg(id).arg(field)));
            QCOMPARE(row.value(field).toString(), q.value(field).toString());
        }
        QCOMPARE(row.value("NUMBER").toInt(), q.value("NUMBER").toInt());
        QCOMPARE(row.value("category_number").toInt(), q.value("category_number").toInt());
        // A newly created question must have NULL in the learner's fields, not an empty text: it
        // has not been answered yet.
        QVERIFY(row.value("HANTEI").isNull() && row.value("CKMARK").isNull() && row.value("study_date").isNull());

        const QStringList choices = row.value("ANSWER").toString().split(u'\n');
        QCOMPARE(choices.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(choices[i].startsWith(QStringLiteral("アイウエ").at(i) + QStringLiteral("　")));

        // The JSON holds a path relative to the bank folder, while the column holds the image
        // itself.
        for (const char *figure : {"QUEST_FIG", "EXPLAIN_FIG"}) {
            const QString name = q.value(QLatin1String(figure)).toString();
            const QByteArray stored = row.value(figure).toByteArray();
            // A question without a figure is stored as NULL, not as an empty blob.
            if (name.isEmpty()) {
                QVERIFY(row.value(figure).isNull());
                continue;
            }
            QFile png(QDir(sampleBank()).filePath(name));
            QVERIFY(png.open(QIODevice::ReadOnly));
            // The stored bytes must equal the file exactly, so a figure that was decoded and saved
            // again on the way in would fail here even if it looked the same.
            QCOMPARE(stored, png.readAll());
            QVERIFY2(!QImage::fromData(stored).isNull(), qPrintable(name));
            // Both branches are variables of the same type, so the conditional yields the variable
            // itself and ++ raises the chosen counter.
            ++(QLatin1String(figure) == QLatin1String("QUEST_FIG") ? questionFigures : explanationFigures);
        }
        categories.insert(q.value("category_number").toInt());
        exams.insert(q.value("EXAM_NAME").toString());
    }
    // The checks from here on concern the sample bank's coverage. Editing the bank so that a
    // category or a kind of figure disappears fails here, even when every remaining question is
    // imported correctly.
    QCOMPARE(categories.size(), 23);
    QVERIFY(exams.size() >= 8);
    // At least one exam name must end in something other than a digit, unlike 「2023年プロマネ2」.
    // Calling back() needs a text that isn't empty, which the loop above has already checked for
    // EXAM_NAME.
    QVERIFY(std::any_of(exams.begin(), exams.end(), [](const QString &e) { return !e.back().isDigit(); }));
    QVERIFY(questionFigures >= 6);
    QVERIFY(explanationFigures >= 3);
}

void TestBank::csvFromASpreadsheetReadsLikeJson()
{
    // valid-csv holds the questions of valid as a spreadsheet saves them: byte order mark, CRLF between
    // rows, quoted cells with line breaks, commas and doubled quotes.
    const Bank json = readBank(fixture(QStringLiteral("valid")), pngProblem);
    const Bank csv = readBank(fixture(QStringLiteral("valid-csv")), pngProblem);
    QVERIFY(json.ok());
    QVERIFY(csv.ok());
    // Guards the loop, which reads indexes 0 to 2. Questions are paired by position, so both files
    // must list them in the same order.
    QCOMPARE(csv.questions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const BankQuestion &a = json.questions[i], &b = csv.questions[i];
        QCOMPARE(b.id, a.id);
        QCOMPARE(b.examName, a.examName);
        QCOMPARE(b.number, a.number);
        QCOMPARE(b.categoryNumber, a.categoryNumber);
        QCOMPARE(b.category, a.category);
        QCOMPARE(b.categoryMain, a.categoryMain);
        QCOMPARE(b.keyword, a.keyword);
        QCOMPARE(b.questState, a.questState);
        QCOMPARE(b.answer, a.answer);
        QCOMPARE(b.correct, a.correct);
        QCOMPARE(b.explainState, a.explainState);
        QCOMPARE(b.point, a.point);
        QCOMPARE(b.questFig, a.questFig);
        QCOMPARE(b.explainFig, a.explainFig);
    }
    // Equality alone would also hold if both readers made the same mistake. These two texts pin
    // the actual values: line break, quotes and comma in the first, a kept blank line in the
    // second.
    QCOMPARE(json.questions[0].questState, QStringLiteral("一行目\n二行目 \"引用\", カンマ"));
    QCOMPARE(json.questions[1].explainState, QStringLiteral("解説\n\n空行のあと"));
}

void TestBank::badBankIsReportedAndWritesNothing_data()
{
    QTest::addColumn<QString>("folder");
    // Only the start of each reason is compared, so an entry may stop before a detail that is free
    // to change.
    QTest::addColumn<QStringList>("expected"); // "file:line: " and the start of each reason, in order

    QTest::newRow("duplicate ID") << "duplicate-id" << QStringList{"bank.json:17: ID 7 は 6 行目の問題と重複"};
    QTest::newRow("unknown exam") << "unknown-exam" << QStringList{"bank.json:7: EXAM_NAME: 試験名「2024年プロマネ3」は過去問の名前として読めません"};
    QTest::newRow("category number not its name")
        << "category-mismatch"
        << QStringList{"bank.json:10: CATEGORY「プロジェクトマネジメント」は category_number 10 の中分類「ネットワーク」と一致しません"};
    QTest::newRow("オ as correct choice") << "correct-o" << QStringList{"bank.json:14: CORRECT は ア・イ・ウ・エ のどれか一つです (「オ」)"};
    QTest::newRow("missing figure") << "missing-figure" << QStringList{"bank.json:15: QUEST_FIG の図「figures/none.png」がありません"};
    // Three figures in one bank, each reported at the line that names it. Reading goes on after
    // the first damaged one, and cut files get a different reason from one with altered data.
    QTest::newRow("damaged figures, in the tool's own words")
        << "broken-image"
        << QStringList{"bank.json:15: EXPLAIN_FIG の図「figures/broken.png」は PNG 画像として読めません: ファイルが途中で切れています",
                       "bank.json:27: QUEST_FIG の図「figures/cut.png」は PNG 画像として読めません: ファイルが途中で切れています",
                       "bank.json:39: QUEST_FIG の図「figures/flipped.png」は PNG 画像として読めません: 画像のデータが壊れています"};
    QTest::newRow("bad UTF-8") << "bad-utf8" << QStringList{"bank.json:23: UTF-8 として読めない文字があります"};
    // The faults belong to different fields, and the first one doesn't hide the later ones. A
    // learner field such as HANTEI is itself a fault in a bank.
    QTest::newRow("every fault, in line order")
        << "several-faults"
        << QStringList{"bank.json:25: CORRECT は", "bank.json:30: NUMBER は正の整数です (「0」)",
                       "bank.json:37: HANTEI は学習者の記録"};
    QTest::newRow("CSV rows after a multi-line cell")
        << "csv-faults"
        << QStringList{"bank.csv:7: EXAM_NAME: 試験名「2024年プロマネ3」", "bank.csv:7: ANSWER は 4 行で",
                       "bank.csv:8: セルの数が見出しと違います"};
    QTest::newRow("choices not four lines of ア イ ウ エ and a full-width space")
        << "answer-lines"
        << QStringList{"bank.json:13: ANSWER は 4 行で、各行を「ア　」「イ　」「ウ　」「エ　」(全角空白) で始めます (3 行あります)",
                       "bank.json:24: ANSWER は 4 行で、各行を「ア　」「イ　」「ウ　」「エ　」(全角空白) で始めます (1 行目「ア a」)",
                       "bank.json:35: ANSWER は 4 行で、各行を「ア　」「イ　」「ウ　」「エ　」(全角空白) で始めます (3 行目「エ　c」)"};
    // A number in quotes is refused even when its text is a good number, as 「"12"」 is; it is not
    // converted.
    QTest::newRow("numbers written as texts")
        << "number-as-text"
        << QStringList{"bank.json:6: ID は数値で書きます", "bank.json:8: NUMBER は数値で書きます",
                       "bank.json:19: NUMBER は数値で書きます。\"\" で囲みません (「\"12\"」)"};
    // The first path looks like one inside the folder, and only following the link shows that it
    // leads out. The second is refused for the way it is written.
    QTest::newRow("figure outside the bank folder, by a link or by ..")
        << "figure-outside"
        << QStringList{"bank.json:15: QUEST_FIG の図「figures/outside.png」は問題集のフォルダの外を指しています",
                       "bank.json:27: EXPLAIN_FIG の図「../valid/figures/q.png」は問題集のフォルダの中を指す相対パスで書きます"};
    // At 5000 × 4 the image has only 20,000 pixels in all. The expected text stops inside the
    // bracket, so what the message says after the size is not pinned.
    QTest::newRow("figure of too many pixels")
        << "oversized-figure"
        << QStringList{"bank.json:15: QUEST_FIG の図「figures/wide.png」は PNG 画像として読めません: 画像が大きすぎます (幅 5000 × 高さ 4 ピクセル"};
}

void TestBank::badBankIsReportedAndWritesNothing()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);
    const QString bankDir = fixture(folder);

    const Bank bank = readBank(bankDir, pngProblem);
    // One fault is enough to leave the question list empty, so a caller can't write the good part
    // of a bad bank by accident.
    QVERIFY(bank.questions.isEmpty());
    QStringList reported;
    for (const BankProblem &p : bank.problems)
        reported << p.text();
    // The counts are compared first: this catches extra problems and keeps the loop below within
    // both lists.
    QCOMPARE(reported.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(reported[i].startsWith(bankDir + u'/' + expected[i]), qPrintable(reported[i]));

    // The tool reports the same lines and nothing else (no decoder's own English lines), and leaves an
    // existing database as it was.
    QTemporaryDir dir;
    const QString path = databaseWithHistory(dir);
    const QStringList before = contents(path);
    // The tool gets the folder spelled exactly as readBank got it above. The reports begin with
    // that path, so another spelling would break the comparison of the texts.
    const ToolRun update = runTool({QStringLiteral("update"), path, bankDir});
    QCOMPARE(update.exitCode, 1);
    // The whole error output is compared, not searched, so one additional line from a library is
    // enough to fail.
    QCOMPARE(update.err, reported.join(u'\n')
                             + QStringLiteral("\n問題集に誤りが %1 件あります。何も書き込んでいません。\n").arg(reported.size()));
    QCOMPARE(contents(path), before);

    // Nor does a bad bank leave a database file behind.
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    // Here create is given a path where no file exists yet, and the file must still be absent
    // afterwards.
    QCOMPARE(runTool({QStringLiteral("create"), fresh, bankDir}).exitCode, 1);
    QVERIFY(!QFile::exists(fresh));
}

void TestBank::oversizedFigureFileIsRefusedUnread()
{
    QTemporaryDir bank;
    // This bank.json names figures/none.png, which its own folder lacks. Copying it and adding a
    // file of that name turns the missing figure into an oversized one.
    QVERIFY(QFile::copy(fixture(QStringLiteral("missing-figure/bank.json")), bank.filePath(kBankJsonFile)));
    QDir(bank.path()).mkdir(QStringLiteral("figures"));
    QFile big(bank.filePath(QStringLiteral("figures/none.png")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sets the length without writing any image data. One byte over the limit is reported as 4097
    // KB against 4096 KB: the size is rounded up, as rounding down would print two equal numbers.
    QVERIFY(big.resize(kMaxFigureBytes + 1));
    big.close();
    bool read = false;
    // Stands in for pngProblem: it notes that it was called and returns an empty text, which means
    // no problem. The flag staying false shows that the figure was refused before its bytes
    // reached the check.
    const Bank result = readBank(bank.path(), [&](const QByteArray &) {
        read = true;
        return QString();
    });
    QCOMPARE(result.problems.size(), 1);
    QVERIFY2(result.problems[0].reason.endsWith(QStringLiteral("はファイルが大きすぎます (4097 KB、上限 4096 KB)")),
             qPrintable(result.problems[0].reason));
    QVERIFY(!read);
}

void TestBank::bankGivenAsAFileIsRefused()
{
    // The file belongs to a valid bank, so the only thing wrong is that the path names the file
    // and not its folder.
    const QString file = fixture(QStringLiteral("valid/bank.json"));
    const Bank bank = readBank(file, pngProblem);
    QCOMPARE(bank.problems.size(), 1);
    QVERIFY2(bank.problems[0].reason.startsWith(QStringLiteral("フォルダではなくファイルです")),
             qPrintable(bank.problems[0].reason));
    const ToolRun check = runTool({QStringLiteral("check"), file});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.err.contains(QStringLiteral("フォルダではなくファイルです")), qPrintable(check.err));
}

void TestBank::failedWriteLeavesDatabaseUnchanged()
{
    QTemporaryDir dir;
    const QString path = databaseWithHistory(dir);
    {
        // The engine refuses the last new question, after the changed one was already written.
        auto db = Database::openExisting(path);
        // The trigger is stored in the database file, so it also acts on the connection that
        // updateBankDatabase uses. ABORT undoes only the failing statement and leaves earlier ones
        // in the transaction, so the contents can match again only if the update rolls back as a
        // whole.
        db->exec(Statement("CREATE TRIGGER refuse BEFORE INSERT ON qbpm WHEN NEW.ID = 40 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const QStringList before = contents(path);
    const Bank bank = readBank(fixture(QStringLiteral("valid-v2")), pngProblem);
    QVERIFY(bank.ok());
    // The failure has to reach the caller as a DbError; an update that swallowed it and returned a
    // summary would fail here.
    QVERIFY_THROWS_EXCEPTION(DbError, updateBankDatabase(path, bank.questions));
    QCOMPARE(contents(path), before);
}

void TestBank::updateKeepsLearnerFieldsAndHistory()
{
    QTemporaryDir dir;
    const QString path = databaseWithHistory(dir);
    QStringList history;
    {
        auto db = Database::openExisting(path);
        // Taken before the update, as the expected value for the two history tables afterwards.
        history = rows(*db, schema::kAnswerTable) + rows(*db, schema::kRunTable);
    }

    // valid-v2 rewrites question 10, keeps 20 as it is, no longer has 30 and adds 40.
    const Bank bank = readBank(fixture(QStringLiteral("valid-v2")), pngProblem);
    QVERIFY(bank.ok());
    const BankSummary summary = updateBankDatabase(path, bank.questions);
    // Added, changed and unchanged count the bank's questions, here 1 + 1 + 1 = 3. kept is
    // different: it lists the IDs that are in the database but not in the bank.
    QCOMPARE(summary.added, 1);
    QCOMPARE(summary.changed, 1);
    QCOMPARE(summary.unchanged, 1);
    QCOMPARE(summary.kept, QList<qint64>{30});

    auto db = Database::openExisting(path);
    QCOMPARE(rows(*db, schema::kAnswerTable) + rows(*db, schema::kRunTable), history);
    // Gives an empty list when the question has no row, so a deleted question fails the comparison
    // instead of being read as three empty fields.
    auto learner = [&](int id) {
        QSqlQuery q = db->exec(Statement("SELECT HANTEI, CKMARK, study_date FROM qbpm WHERE ID=:id").bind(":id", id));
        return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()} : QStringList();
    };
    QCOMPARE(learner(10), (QStringList{"○", "◆", "2024-05-01"}));
    // The single space in CKMARK must come back as a space, neither trimmed nor turned into NULL.
    QCOMPARE(learner(30), (QStringList{"×", " ", "2024-04-30"}));
    QCOMPARE(db->scalar(Statement("SELECT QUEST_STATE FROM qbpm WHERE ID=10")).toString(), QStringLiteral("書き直した問題文"));
    QCOMPARE(db->scalar(Statement("SELECT QUEST_STATE FROM qbpm WHERE ID=30")).toString(), QStringLiteral("図も要点もない問題"));
    QVERIFY(db->scalar(Statement("SELECT HANTEI FROM qbpm WHERE ID=40")).isNull());
    // Relies on question 10 being the first one in valid-v2.
    QVERIFY(db->scalar(Statement("SELECT QUEST_FIG FROM qbpm WHERE ID=10")).toByteArray() == bank.questions[0].questFig);

    // The same bank again changes nothing.
    const BankSummary again = updateBankDatabase(path, bank.questions);
    QCOMPARE(again.added, 0);
    QCOMPARE(again.changed, 0);
    QCOMPARE(again.unchanged, 3);
    // Question 30 is listed again, since it is still in the database and still not in the bank.
    QCOMPARE(again.kept, QList<qint64>{30});
}

void TestBank::createNeverReplacesAnExistingDatabase()
{
    // The first-run command: create the database from the sample bank unless it is there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    const ToolRun first = runTool({QStringLiteral("create"), path, sampleBank()});
    QCOMPARE(first.exitCode, 0);
    // The exact number of questions in the sample bank; adding or removing one there means
    // changing it here.
    QVERIFY2(first.out.contains(QStringLiteral("追加 64 問")), qPrintable(first.out));
    {
        auto db = Database::openExisting(path);
        // Changes to both a history table and a question, as use of the program would leave them.
        // A second create that rebuilt the file would lose both.
        db->exec(Statement("INSERT INTO \"qbpm:gcount\" (START_DATE_TIME) VALUES ('2024-05-01 09:00:00')"));
        db->exec(Statement("UPDATE qbpm SET HANTEI='○' WHERE ID=1"));
    }
    const QStringList before = contents(path);

    const ToolRun second = runTool({QStringLiteral("create"), path, sampleBank()});
    // A code of its own, so a start script can tell "already there" from a faulty bank (1) or
    // wrong arguments (2).
    QCOMPARE(second.exitCode, 3);
    QVERIFY2(second.err.contains(QStringLiteral("既にあります")), qPrintable(second.err));
    QCOMPARE(contents(path), before);
}

// After the bank is written the planner knows how many questions each index covers (the first figure of
// sqlite_stat1), for a new database and after an update that added a question.
void TestBank::plannerStatisticsFollowTheBank()
{
    QTemporaryDir dir;
    const QString path = databaseWithHistory(dir);
    // The column is a text of numbers separated by spaces, the first being the number of rows in
    // the index; section cuts out that first one. SQLite doesn't refresh this table on plain
    // inserts, so the figure is right only if the statistics are gathered again after writing.
    auto indexedRows = [&] {
        auto db = Database::openExisting(path);
        return db->scalar(Statement("SELECT stat FROM sqlite_stat1 WHERE idx='qbpm_exam'")).toString().section(u' ', 0, 0);
    };
    QCOMPARE(indexedRows(), QStringLiteral("3"));
    const Bank bank = readBank(fixture(QStringLiteral("valid-v2")), pngProblem);
    QVERIFY(bank.ok());
    updateBankDatabase(path, bank.questions);
    // 3 + 1 = 4: question 40 is added, and question 30 still counts because an update keeps it.
    QCOMPARE(indexedRows(), QStringLiteral("4"));
}

void TestBank::pngCheck_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // empty: a whole image

    // The images differ in colour type, bit depth and shape. At 1 bit per pixel a row of 13 takes
    // two bytes with three bits left over, so row sizes have to be rounded up.
    QImage rgb(37, 11, QImage::Format_RGB32);
    rgb.fill(Qt::darkCyan);
    QImage alpha(5, 300, QImage::Format_ARGB32);
    alpha.fill(QColor(10, 20, 30, 40));
    QImage mono(13, 7, QImage::Format_Mono);
    mono.fill(1);
    QImage gray16(9, 9, QImage::Format_Grayscale16);
    gray16.fill(Qt::gray);
    const QByteArray whole = pngBytes(rgb);

    QTest::newRow("RGB") << whole << QString();
    QTest::newRow("RGBA, tall") << pngBytes(alpha) << QString();
    QTest::newRow("1-bit palette") << pngBytes(mono) << QString();
    QTest::newRow("16-bit gray") << pngBytes(gray16) << QString();

    QByteArray flipped = whole;
    // A PNG ends with a 12-byte IEND chunk, and the chunk before it ends with a 4-byte check sum.
    // The 20th byte from the end is thus still inside the data of that chunk. XOR changes the bit
    // whatever its value was.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
    QTest::newRow("a flipped bit in the pixels") << flipped << QStringLiteral("画像のデータが壊れています");
    QByteArray wrongHeader = whole;
    // The signature takes 8 bytes, the chunk length and type 4 each, so the width is in bytes 16
    // to 19, highest first. Byte 18 counts 256s: 37 becomes 293.
    wrongHeader[18] = char(wrongHeader[18] ^ 0x01); // the width, so the header's check sum fails
    QTest::newRow("a flipped bit in the header") << wrongHeader << QStringLiteral("画像の見出し (大きさと色の形式) が壊れています");
    // Removes the 12 bytes of IEND and one byte of the check sum before it.
    QTest::newRow("cut short") << whole.left(whole.size() - 13) << QStringLiteral("ファイルが途中で切れています");
    // 20 bytes end right after the width: 8 + 4 + 4 + 4.
    QTest::newRow("cut inside the header") << whole.left(20) << QStringLiteral("ファイルが途中で切れています");
    QTest::newRow("not a PNG") << QByteArray("GIF89a not a png at all") << QStringLiteral("PNG 画像ではありません");
}

void TestBank::pngCheck()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const QString found = pngProblem(bytes);
    // An accepted image must give an empty text. For a refused one only the start is compared, so
    // the message may go on with details.
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.startsWith(problem), qPrintable(found));
    // What the check accepts, the figure display can show.
    QCOMPARE(QImage::fromData(bytes, "PNG").isNull(), !problem.isEmpty());
}

void TestBank::helpDescribesTheCommands()
{
    const ToolRun help = runTool({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    for (const char *word : {"create DB BANKDIR", "update DB BANKDIR", "check BANKDIR", "docs/bank-format.md"})
        QVERIFY2(help.out.contains(QLatin1String(word)), word);
    // create needs a database and a folder; with one of them missing, the call is a usage error.
    QCOMPARE(runTool({QStringLiteral("create"), QStringLiteral("only-one-argument")}).exitCode, 2);
}

void TestBank::updateOverEditedQuestions_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("kept") << false;
    QTest::newRow("--replace-edited") << true;
}

// The learner edited three questions in the program; the bank is loaded again over them.
void TestBank::updateOverEditedQuestions()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qbpm.db"));
    QCOMPARE(runTool({QStringLiteral("create"), path, sampleBank()}).exitCode, 0);
    QMap<qint64, QString> bankTexts;
    {
        auto db = Database::openExisting(path);
        QList<BankQuestion> edits;
        for (qint64 id : {1, 2, 3}) {
            // The result is dereferenced without a check, so the sample bank must contain
            // questions 1, 2 and 3.
            BankQuestion d = *editor::loadDraft(*db, id);
            // The bank's own text is saved before it is overwritten, because the --replace-edited
            // case has to find it again at the end.
            bankTexts.insert(id, d.questState);
            d.questState = QStringLiteral("学習者が直した問題文 %1").arg(id);
            edits << d;
        }
        // Edits are stored through the editor's own function rather than by plain SQL, so that
        // they count as edited questions for the update. The fixed time keeps the run repeatable.
        QVERIFY(editor::storeDrafts(*db, edits, pngProblem, QDateTime(QDate(2024, 5, 1), QTime(9, 0))).ok());
    }
    QStringList arguments{QStringLiteral("update"), path, sampleBank()};
    // Index 1 is right after the command, giving: update --replace-edited DB BANKDIR.
    if (replace)
        arguments.insert(1, QStringLiteral("--replace-edited"));
    const ToolRun update = runTool(arguments);
    QCOMPARE(update.exitCode, 0);
    QVERIFY2(update.out.contains(replace ? QStringLiteral("学習者が編集した問題 3 問を問題集の内容に置き換えました")
                                         : QStringLiteral("学習者が編集した問題 3 問はそのまま残しました")),
             qPrintable(update.out));
    auto db = Database::openExisting(path);
    for (qint64 id : {1, 2, 3})
        QCOMPARE(editor::loadDraft(*db, id)->questState,
                 replace ? bankTexts.value(id) : QStringLiteral("学習者が直した問題文 %1").arg(id));
    // Replacing also ends the edited state, so none are left. Keeping leaves all three listed as
    // edited.
    QCOMPARE(editedQuestions(*db).size(), replace ? 0 : 3);
    // The option belongs to update alone.
    QCOMPARE(runTool({QStringLiteral("check"), QStringLiteral("--replace-edited"), sampleBank()}).exitCode, 2);
}

// Supplies main and runs the slots of TestBank. The moc file has to be included below because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestBank)
#include "test_bank.moc"
