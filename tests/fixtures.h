#pragma once

#include "core/storage/clock.h"
#include "core/storage/database.h"
#include "core/storage/diskspace.h"
#include "ui/widgets/messages.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <memory>

#include "core/session/studysession.h"

namespace mirevo {
class TForm1;
class TableDataset;
}

namespace mirevo::test {

// A new database with the whole schema in a temporary folder, removed with the fixture.
class TempDb
{
public:
    TempDb();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    Database &db() { return *m_db; }
    // Closes the connection (the window under test opens its own).
    void close() { m_db.reset(); }
    void reopen();

    // A question with the given id; the other bank fields get plain values.
    void addQuestion(int id, const QString &exam = QStringLiteral("2023年プロマネ1"), int number = 1,
                     int categoryNumber = 14, const QString &keyword = QStringLiteral("WBS"),
                     const QString &correct = QStringLiteral("ア"));
    // One answer row for a question, with mis 0 or 1, on the given day at the given time.
    void addAnswer(int id, int mis, const QDate &day, const QString &ansTime = QStringLiteral("00:00:10"),
                   const QTime &time = QTime(10, 0));
    // An answer as the study page records it: the history row, and the question's last-answer mark and day.
    void answer(int id, int mis, const QDate &day);
    // A question's check mark: "◆", one blank once taken off, or null (never marked).
    void setCheck(int id, const QVariant &mark);
    void setQuestionText(int id, const QString &text);
    // One run row; an empty end leaves it unfinished.
    void addRun(const QDateTime &start, const QDateTime &end = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
};

// Answers as the study page stores them (history row, marks, statistics and review memory in one
// transaction), at the moment given.
class Learner
{
public:
    explicit Learner(Database &database);
    ~Learner();
    void answer(qint64 id, const QString &letter, const QDateTime &at);

private:
    Database &m_db;
    std::unique_ptr<TableDataset> m_answers;
};

// Every question's review memory as kept (review_state) and as a fresh replay of the whole history gives
// it, one line per question in ID order, so that the two compare as texts.
QString keptMemory(Database &db);
QString replayedMemory(Database &db);

// A file at path that the program must refuse, as a learner might meet it: "zero bytes", "random bytes",
// "truncated copy" (the first half of a database with questions), "foreign schema" (another program's
// SQLite file), "other columns" (our table names, other columns), "newer version" (our tables, made by a
// later version).
void writeFaultyFile(const QString &path, const QString &kind);

// Every file under folder with its bytes, by path relative to folder.
QMap<QString, QByteArray> folderBytes(const QString &folder);

// Another program's connection to a database that holds the write lock until it is destroyed.
class WriteLock
{
public:
    explicit WriteLock(const QString &path);
    ~WriteLock();

private:
    QString m_connection;
};

// Collects the messages that would have been shown in message boxes.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QStringList criticals() const;
    QStringList warnings() const;
    // The first lines of all messages: what the learner reads first.
    QStringList firstLines() const;

private:
    QStringList withIcon(QMessageBox::Icon icon) const;
    messages::Sink m_previous;
};

// The real window on the fixture's database, shown offscreen, on a fixed clock, with the messages it
// would have shown collected. Each test program adds the helpers its pages need.
struct WindowSession
{
    TempDb &t;
    FixedClock clock;
    MessageLog log;
    std::unique_ptr<TForm1> window;

    WindowSession(TempDb &db, const QDateTime &now);
    ~WindowSession();
    QWidget *w() const;
};

// Collects the changes a session announces, so a test can tell which kinds went out.
class SessionChanges
{
public:
    explicit SessionChanges(StudySession &session);
    ~SessionChanges();
    QList<SessionChange> all;
    int count(SessionChange::Kind kind) const;

private:
    QMetaObject::Connection m_connection;
};

// A control of the window by its object name; a missing one ends the test program.
template<typename T = QWidget>
T *control(QWidget *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The window's page (a tab of PageControl1) that holds the control.
QWidget *pageOf(const TForm1 &window, const QWidget *control);
// Brings the page that holds the control to the front.
void showPageOf(const TForm1 &window, const QWidget *control);

// What the learner reads in an edit, a memo, a label or a button.
QString text(QWidget *root, const char *name);
// A mouse click on a button.
void click(QWidget *root, const char *name);

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same) to 21 (black on white); body
// text needs 4.5 or more.
double contrastRatio(const QColor &a, const QColor &b);

// A PNG image of the given size, as a bank stores a figure.
QByteArray png(int width, int height);

// A date-time in Japan (UTC+9), whatever the machine's zone.
inline QDateTime tokyo(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("Asia/Tokyo"));
}

// The free space every volume reports while it lives, whatever the disk really has.
class FakeFreeSpace
{
public:
    explicit FakeFreeSpace(qint64 bytes)
        : m_previous(diskspace::setProbe([bytes](const QString &) { return bytes; }))
    {
    }
    ~FakeFreeSpace() { diskspace::setProbe(std::move(m_previous)); }
    FakeFreeSpace(const FakeFreeSpace &) = delete;
    FakeFreeSpace &operator=(const FakeFreeSpace &) = delete;

private:
    diskspace::Probe m_previous;
};

} // namespace mirevo::test
