/*
 * Builds throwaway databases, fills them with questions, answers and runs, and drives the real
 * window on them so that tests can read what a learner would see. TempDb writes its rows with
 * plain SQL, whereas Learner goes through the program's own recording, so review memory and
 * statistics follow just from the latter. Two constants at namespace scope set up the process
 * before main runs. Helpers that look up a control, or that meet a setup failure, end the program
 * through qFatal instead of returning an error. Message sink, window and lock are held by objects
 * whose destructors undo them, so scope order matters.
 */
#include "fixtures.h"

#include "core/review/reviewstate.h"
#include "core/selection/statements.h"
#include "core/storage/dataset.h"
#include "core/storage/schema.h"
#include "core/study/answering.h"
#include "core/storage/timetext.h"
#include "ui/app/tform1.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace mirevo::test {

namespace {

// Every test program opens older files as the program does: with the upgrade step that replays the memory.
const bool kUpgradeStepInstalled = (review::installUpgradeStep(), true);
// Middle category name and its large category, by number.
QPair<QString, QString> middleCategory(int number)
{
    // The position is the number: entry 0 is category 1, so a row may not be moved or inserted
    // without renumbering.
    static const char *const table[][2] = {
        {"基礎理論", "基礎理論"}, {"アルゴリズムとプログラミング", "基礎理論"},
        {"コンピュータ構成要素", "コンピュータシステム"}, {"システム構成要素", "コンピュータシステム"},
        {"ソフトウェア", "コンピュータシステム"}, {"ハードウェア", "コンピュータシステム"},
        {"ヒューマンインタフェース", "技術要素"}, {"マルチメディア", "技術要素"}, {"データベース", "技術要素"},
        {"ネットワーク", "技術要素"}, {"セキュリティ", "技術要素"}, {"システム開発技術", "開発技術"},
        {"ソフトウェア開発管理技術", "開発技術"}, {"プロジェクトマネジメント", "プロジェクトマネジメント"},
        {"サービスマネジメント", "サービスマネジメント"}, {"システム監査", "サービスマネジメント"},
        {"システム戦略", "システム戦略"}, {"システム企画", "システム戦略"}, {"経営戦略マネジメント", "経営戦略"},
        {"技術戦略マネジメント", "経営戦略"}, {"ビジネスインダストリ", "経営戦略"}, {"企業活動", "企業と法務"},
        {"法務", "企業と法務"}};
    // Numbers outside 1 to 23 take the nearest end: 0 gives the first row and 30 the last. The
    // default 14 of addQuestion reads index 13, プロジェクトマネジメント.
    const auto &row = table[std::clamp(number, 1, 23) - 1];
    return {QString::fromUtf8(row[0]), QString::fromUtf8(row[1])};
}
} // namespace

// The folder is declared before the connection in the class, so on destruction the database closes
// first and its folder is removed afterwards.
TempDb::TempDb()
{
    m_path = m_dir.filePath(QStringLiteral("qbpm.db"));
    m_db = Database::createNew(m_path);
}

// Needed before db() is used again after close(), which leaves a null pointer behind; a
// WindowSession closes the fixture in that way too.
void TempDb::reopen()
{
    m_db = Database::openExisting(m_path);
}

// Writes the bank fields and leaves HANTEI, study_date and CKMARK out of the INSERT; answer() and
// setCheck() fill those in. The category number is stored as given, even where the names come from
// a clamped one.
void TempDb::addQuestion(int id, const QString &exam, int number, int categoryNumber, const QString &keyword,
                         const QString &correct)
{
    const auto category = middleCategory(categoryNumber);
    m_db->exec(Statement("INSERT INTO qbpm (ID,EXAM_NAME,NUMBER,category_number,CATEGORY,category_main,KEYWORD,"
                         "QUEST_STATE,ANSWER,CORRECT,EXPLAIN_STATE,POINT) VALUES "
                         "(:id,:exam,:number,:cn,:cat,:main,:kw,:q,:a,:c,:e,:p)")
                   .bind(":id", id)
                   .bind(":exam", exam)
                   .bind(":number", number)
                   .bind(":cn", categoryNumber)
                   .bind(":cat", category.first)
                   .bind(":main", category.second)
                   .bind(":kw", keyword)
                   .bind(":q", QStringLiteral("問%1の問題文").arg(id))
                   .bind(":a", QStringLiteral("ア　一\nイ　二\nウ　三\nエ　四"))
                   .bind(":c", correct)
                   .bind(":e", QStringLiteral("問%1の解説").arg(id))
                   .bind(":p", QStringLiteral("問%1のポイント").arg(id)));
}

namespace {
// The hash has no fixed order, so the ids are sorted first; otherwise two equal memories could
// give different texts. Nine fixed decimals keep the numbers comparable as text while hiding
// smaller rounding differences.
QString memoryLines(const QHash<qint64, review::QuestionMemory> &all)
{
    QList<qint64> ids = all.keys();
    std::sort(ids.begin(), ids.end());
    QStringList lines;
    for (qint64 id : ids) {
        const review::QuestionMemory &m = all[id];
        lines << QStringLiteral("%1 S=%2 D=%3 %4 %5")
                     .arg(id)
                     .arg(m.state.stability, 0, 'f', 9)
                     .arg(m.state.difficulty, 0, 'f', 9)
                     .arg(timetext::storeDate(m.last), timetext::storeDate(m.due));
    }
    return lines.join(u'\n');
}
} // namespace

QString keptMemory(Database &db)
{
    return memoryLines(review::loadAll(db));
}

QString replayedMemory(Database &db)
{
    return memoryLines(review::replay(db));
}

// Keeps a reference to the database, so the TempDb behind it must stay open for as long as the
// learner answers.
Learner::Learner(Database &database)
    : m_db(database), m_answers(std::make_unique<TableDataset>(schema::kAnswerTable))
{
    m_answers->setDatabase(&m_db);
    m_answers->open();
}

// Defined here because the header just forward-declares TableDataset, and unique_ptr needs the
// complete type to delete it.
Learner::~Learner() = default;

// Reads the question's row afresh for every answer, copies its fields into the Answer, then
// overwrites what the learner contributes. The id must exist, since the loaded texts are
// dereferenced without a check.
void Learner::answer(qint64 id, const QString &letter, const QDateTime &at)
{
    QueryDataset question(QStringLiteral("qryQuestSelect"));
    question.setDatabase(&m_db);
    question.refresh(selection::oneQuestion(id));
    study::Answer a = study::Answer::forCurrentRow(question);
    a.chosen = letter;
    // The judgement comes from the stored correct letter, so a caller decides right or wrong by
    // the letter it passes.
    a.judgement = study::judge(letter, study::loadTexts(m_db, id)->correct);
    a.seconds = 20;
    a.at = at;
    study::recordAnswer(m_db, *m_answers, a);
}

// Copies the question's fields with INSERT ... SELECT, so an id without a question adds no row and
// raises no error. The letter follows mis alone: 0 gives ア, which is addQuestion's default correct
// letter, and other values give イ. The question's own marks stay as they were.
void TempDb::addAnswer(int id, int mis, const QDate &day, const QString &ansTime, const QTime &time)
{
    m_db->exec(Statement("INSERT INTO \"qbpm:qbrecord\" (EXAM_NAME,NUMBER,CATEGORY,category_number,CATEGORY_main,"
                         "KEYWORD,ANS,HANTEI,DATE_TIME,ID,MIS,study_date,ans_time) "
                         "SELECT EXAM_NAME,NUMBER,CATEGORY,category_number,category_main,KEYWORD,"
                         ":ans,:hantei,:dt,ID,:mis,:day,:t FROM qbpm WHERE ID=:id")
                   .bind(":ans", mis ? QStringLiteral("イ") : QStringLiteral("ア"))
                   .bind(":hantei", mis ? QStringLiteral("×") : QStringLiteral("○"))
                   .bind(":dt", timetext::storeDateTime(QDateTime(day, time)))
                   .bind(":mis", mis)
                   .bind(":day", timetext::storeDate(day))
                   .bind(":t", ansTime)
                   .bind(":id", id));
}

// The second statement overwrites the last mark whatever day it holds, so calls for one question
// belong in day order. Review memory is not touched; use Learner where that matters.
void TempDb::answer(int id, int mis, const QDate &day)
{
    addAnswer(id, mis, day);
    m_db->exec(Statement("UPDATE qbpm SET HANTEI=:h, study_date=:day WHERE ID=:id")
                   .bind(":h", mis ? QStringLiteral("×") : QStringLiteral("○"))
                   .bind(":day", timetext::storeDate(day))
                   .bind(":id", id));
}

void TempDb::setCheck(int id, const QVariant &mark)
{
    m_db->exec(Statement("UPDATE qbpm SET CKMARK=:m WHERE ID=:id").bind(":m", mark).bind(":id", id));
}

void TempDb::setQuestionText(int id, const QString &text)
{
    m_db->exec(Statement("UPDATE qbpm SET QUEST_STATE=:t WHERE ID=:id").bind(":t", text).bind(":id", id));
}

void TempDb::addRun(const QDateTime &start, const QDateTime &end)
{
    Statement s("INSERT INTO \"qbpm:gcount\" (START_DATE_TIME,END_DATE_TIME,STUDY_TIME,STUDY_DATE,STUDY_SEC) "
                "VALUES (:s,:e,:t,:d,:sec)");
    s.bind(":s", timetext::storeDateTime(start));
    if (end.isValid()) {
        // Whole days are dropped to keep the length a time of day: a run of 25 hours is 90000
        // seconds and is stored as 3600. The study date below is the day the run ended, so one
        // that passes midnight counts for the later day.
        const int sec = int(start.secsTo(end) % 86400);
        s.bind(":e", timetext::storeDateTime(end))
            .bind(":t", timetext::storeTime(sec))
            .bind(":d", timetext::storeDate(end.date()))
            .bind(":sec", sec);
    } else {
        // An invalid QVariant binds as SQL NULL, which is how an unfinished run is told from one
        // of zero length.
        const QVariant null;
        s.bind(":e", null).bind(":t", null).bind(":d", null).bind(":sec", null);
    }
    m_db->exec(s);
}

// Tries the four supported types in turn. A control of another type ends the program, so a wrong
// name cannot pass as an empty text.
QString text(QWidget *root, const char *name)
{
    QWidget *w = control(root, name);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(w))
        return button->text();
    qFatal("no text in %s", name);
}

// Looks the name up as a QPushButton, so a control of another type under that name also ends the
// program.
void click(QWidget *root, const char *name)
{
    QTest::mouseClick(control<QPushButton>(root, name), Qt::LeftButton);
}

double contrastRatio(const QColor &a, const QColor &b)
{
    // Channels run from 0 to 1 and are made linear before they are weighted, because the stored
    // values are gamma-encoded.
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger luminance on top makes the order of the arguments irrelevant and keeps the
    // ratio at 1 or above. White and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The sink captures this, so the log has to stay at one address while installed. Logs may nest if
// they end in reverse order, since each puts back the sink it found.
MessageLog::MessageLog()
{
    m_previous = messages::setSink([this](QMessageBox::Icon icon, const QString &text) {
        // Both lists grow together; withIcon() pairs them by index.
        icons << icon;
        texts << text;
    });
}

MessageLog::~MessageLog()
{
    messages::setSink(std::move(m_previous));
}

QStringList MessageLog::warnings() const
{
    return withIcon(QMessageBox::Warning);
}

QStringList MessageLog::firstLines() const
{
    QStringList out;
    // A message without a line break comes back whole.
    for (const QString &text : texts)
        out << text.section(u'\n', 0, 0);
    return out;
}

namespace {
// Runs statements on a file through a connection of its own, outside the program's rules.
void rawExec(const QString &path, const QStringList &statements)
{
    // The path is part of the connection name, so work on different files does not replace
    // another's connection.
    const QString name = QStringLiteral("raw-") + path;
    {
        // The handle lives in an inner block because removeDatabase expects that no QSqlDatabase
        // or query still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        for (const QString &sql : statements)
            if (!QSqlQuery(db).exec(sql))
                qFatal("%s failed", qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

// An unknown kind is noticed at the end, after a database has been built and copied, and then
// stops the program.
void writeFaultyFile(const QString &path, const QString &kind)
{
    QFile file(path);
    if (kind == QLatin1String("zero bytes") || kind == QLatin1String("random bytes")) {
        // Opening for writing already creates or empties the file, which is all that "zero bytes"
        // needs.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        if (kind == QLatin1String("random bytes")) {
            // The fixed seed gives the same 8192 bytes in each run, so a failure can be repeated.
            QRandomGenerator random(7);
            QByteArray bytes(8192, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            file.write(bytes);
        }
        return;
    }
    if (kind == QLatin1String("foreign schema")) {
        rawExec(path, {QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)"),
                       QStringLiteral("INSERT INTO notes(body) VALUES ('買い物')")});
        return;
    }
    if (kind == QLatin1String("other columns")) {
        rawExec(path, {QStringLiteral("CREATE TABLE qbpm(ID INTEGER PRIMARY KEY, title TEXT)"),
                       QStringLiteral("CREATE TABLE \"qbpm:qbrecord\"(ID INTEGER, score REAL)"),
                       QStringLiteral("CREATE TABLE \"qbpm:gcount\"(started TEXT)")});
        return;
    }
    // The other two start from a real database of ours, closed so that the one file holds it all.
    QTemporaryDir dir;
    {
        TempDb t;
        for (int id = 1; id <= 200; ++id)
            t.addQuestion(id);
        if (kind == QLatin1String("newer version"))
            t.db().exec(Statement("PRAGMA user_version=99"));
        t.close();
        // QFile::copy refuses to overwrite, so for these two kinds path must not exist yet.
        if (!QFile::copy(t.path(), path))
            qFatal("cannot copy to %s", qPrintable(path));
    }
    if (kind == QLatin1String("truncated copy")) {
        if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() / 2))
            qFatal("cannot truncate %s", qPrintable(path));
    } else if (kind != QLatin1String("newer version")) {
        qFatal("no faulty file of kind %s", qPrintable(kind));
    }
}

// Hidden files are included, and the keys are relative, so snapshots of one folder at two moments,
// or of two folders, can be compared directly.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        out.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return out;
}

// BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
// write. The connection is named after the path, so hold one lock per file at a time.
WriteLock::WriteLock(const QString &path) : m_connection(QStringLiteral("lock-") + path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
        qFatal("cannot lock %s", qPrintable(path));
}

WriteLock::~WriteLock()
{
    {
        // The false argument fetches the connection without opening it again. The block ends the
        // handle before the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QStringList MessageLog::criticals() const
{
    return withIcon(QMessageBox::Critical);
}

QStringList MessageLog::withIcon(QMessageBox::Icon icon) const
{
    QStringList out;
    for (int i = 0; i < texts.size(); ++i)
        if (icons[i] == icon)
            out << texts[i];
    return out;
}

namespace {
// No window of a test asks for the exam day at start-up unless the test answers the question itself.
const bool kNoStartUpQuestion = [] {
    // Runs while the program's globals are initialised, so it is in place before a test can create
    // a window.
    TForm1::setExamDateAsker([](QWidget *, StudySession &, const QString &) { return false; });
    return true;
}();
} // namespace

WindowSession::WindowSession(TempDb &db, const QDateTime &now) : t(db), clock(now)
{
    // The window opens a connection of its own, so the fixture's is closed first. The clock and
    // log members are declared before the window: messages from its start-up are caught, and it is
    // destroyed while both still exist.
    t.close();
    window = std::make_unique<TForm1>(t.path(), clock);
    window->show();
}

WindowSession::~WindowSession() = default;

SessionChanges::SessionChanges(StudySession &session)
{
    // No receiver object is given, so Qt would not drop the connection when this collector dies;
    // the destructor must, because the lambda writes through this.
    m_connection = QObject::connect(&session, &StudySession::changed, [this](const SessionChange &change) { all << change; });
}

SessionChanges::~SessionChanges()
{
    QObject::disconnect(m_connection);
}

int SessionChanges::count(SessionChange::Kind kind) const
{
    return int(std::count_if(all.begin(), all.end(), [kind](const SessionChange &c) { return c.kind == kind; }));
}

QWidget *pageOf(const TForm1 &window, const QWidget *control)
{
    const QTabWidget *pages = window.PageControl1();
    // A page passed as the control counts as holding itself, which isAncestorOf alone would deny.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i) == control || pages->widget(i)->isAncestorOf(control))
            return pages->widget(i);
    qFatal("no page holds %s", qPrintable(control->objectName()));
}

void showPageOf(const TForm1 &window, const QWidget *control)
{
    window.PageControl1()->setCurrentWidget(pageOf(window, control));
}

QWidget *WindowSession::w() const
{
    return window.get();
}

} // namespace mirevo::test
