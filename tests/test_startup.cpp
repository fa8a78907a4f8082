// Start-up: which database file a run uses, the first start that makes it from the sample bank, and Qt's
// own texts in Japanese whatever the system's locale.
#include "fixtures.h"

#include "core/storage/database.h"
#include "core/storage/databaselocation.h"
#include "core/storage/dataset.h"
#include "ui/app/startup.h"
#include "ui/app/tform1.h"
#include "core/storage/clock.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// The macro is a string literal that the compiler joins to the path after it, so the tests read
// the bank in the source tree and need no installed copy.
const QString kSampleBank = QStringLiteral(MIREVO_SOURCE_DIR "/data/sample-bank");

// Makes the missing parent folders first, because QFile creates a file but no folder. Opening for
// writing is enough to leave an empty file. A QVERIFY that fails here marks the test as failed but
// returns from this helper alone, so the calling test still runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Opens the file anew, so the figure comes from what is on disk. A result of -1 means the count
// gave no row, which keeps it apart from 0 for an empty table.
int questionCount(const QString &path)
{
    auto db = Database::openExisting(path);
    QSqlQuery q = db->exec(Statement("select count(*) from qbpm"));
    return q.next() ? q.value(0).toInt() : -1;
}

// A home of its own for each test: the data folder then lies inside it, and no installed sample bank on
// this machine is found by accident.
class TempHome
{
public:
    // The old values must be read before the first change, or the destructor would put back the
    // temporary ones. With XDG_DATA_HOME unset, Qt falls back to .local/share under HOME;
    // XDG_DATA_DIRS points at a folder that exists only if a test makes it.
    TempHome()
    {
        m_saved = {{"HOME", qgetenv("HOME")}, {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                   {"XDG_DATA_DIRS", qgetenv("XDG_DATA_DIRS")}};
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system-data")).toLocal8Bit());
    }
    ~TempHome()
    {
        // qgetenv gives a null array for a variable that was not set, so such a variable is
        // removed again instead of being left behind empty.
        for (const auto &[name, value] : std::as_const(m_saved))
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    // Deletes the folder with all its contents when destroyed. Members go after the destructor's
    // body has run, so the environment is already restored by then.
    QTemporaryDir m_dir;
    QList<QPair<const char *, QByteArray>> m_saved;
};

} // namespace

// Qt Test runs the private slots in order: initTestCase once, each test once per row of the slot
// with the same name plus _data, and cleanup after each of those runs, failed ones included. The
// private helper is no slot and so is not run as a test.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void dataFolderIsNamedAfterTheApplication();
    void databaseLocation_data();
    void databaseLocation();
    void sampleBankFound_data();
    void sampleBankFound();
    void firstStartMakesTheDatabaseFromTheSampleBankOnce();
    void firstStartFailureIsReportedAndLeavesNoFile_data();
    void firstStartFailureIsReportedAndLeavesNoFile();
    void helpPageNamesTheFileInUse();

    void missingTranslationsStartSilentlyInQtDefaults();
    void messageBoxAsksInJapanese();
    void saveDialogIsJapanese();
    void replaceQuestionIsJapanese();
    void editContextMenuIsJapanese();
    void datesFollowJapanese();

private:
    // The result tells whether the translations were loaded. The default locale turns Japanese
    // even when it is false, as missingTranslationsStartSilentlyInQtDefaults checks.
    bool loadJapanese() { return startup::useJapanese(*QCoreApplication::instance()); }
};

void TestStartup::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mirevo"));
    // Qt puts a non-empty organization name as a further folder above the application's, and the
    // paths expected below have no such level.
    QCoreApplication::setOrganizationName(QString());
}

// Finds the translators through their parent, so one that is not a child of the application would
// stay installed and leak its texts into the next test.
void TestStartup::cleanup()
{
    // Each test starts in Qt's default texts.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // The default locale is global and separate from the translators; removing those does not
    // reset it.
    QLocale::setDefault(QLocale::c());
}

void TestStartup::dataFolderIsNamedAfterTheApplication()
{
    TempHome home;
    QCOMPARE(userDataFolder(), home.path(QStringLiteral(".local/share/Mirevo")));
}

// The first two columns say which files to create, the last two what must be found. In the first
// row both files exist and the one beside the program is expected.
void TestStartup::databaseLocation_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("inData");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("exists");
    QTest::newRow("portable file wins over the data folder") << true << true << true << true;
    QTest::newRow("portable file alone") << true << false << true << true;
    QTest::newRow("data folder") << false << true << false << true;
    QTest::newRow("first start: the data folder, still to be made") << false << false << false << false;
}

void TestStartup::databaseLocation()
{
    QFETCH(bool, beside);
    QFETCH(bool, inData);
    QFETCH(bool, portable);
    QFETCH(bool, exists);
    TempHome home;
    const QString bin = home.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    if (beside)
        touch(bin + QStringLiteral("/qbpm.db"));
    if (inData)
        touch(userDataFolder() + QStringLiteral("/qbpm.db"));

    const DatabaseLocation location = locateDatabase(bin, userDataFolder());
    QCOMPARE(location.portable, portable);
    QCOMPARE(location.exists, exists);
    // Without any file the path still names the place in the data folder, so that a first start
    // knows where to create it.
    QCOMPARE(location.path, portable ? bin + QStringLiteral("/qbpm.db")
                                     : home.path(QStringLiteral(".local/share/Mirevo/qbpm.db")));
}

// Paths are relative to the temporary home. From usr/bin the bank is reached over ../share, from
// src/build over ../data; opt/mirevo has neither, so it depends on the system-data folder that
// TempHome names in XDG_DATA_DIRS.
void TestStartup::sampleBankFound_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("bank");
    QTest::newRow("installed beside bin") << "usr/bin" << "usr/share/mirevo/sample-bank";
    QTest::newRow("system data folder") << "opt/mirevo" << "system-data/mirevo/sample-bank";
    QTest::newRow("build folder in the source tree") << "src/build" << "src/data/sample-bank";
    QTest::newRow("none") << "usr/bin" << "";
}

void TestStartup::sampleBankFound()
{
    QFETCH(QString, executable);
    QFETCH(QString, bank);
    TempHome home;
    QDir().mkpath(home.path(executable));
    // An empty folder is enough here: the search goes by the folder, not by a bank file inside it.
    if (!bank.isEmpty())
        QDir().mkpath(home.path(bank));
    QCOMPARE(findSampleBank(home.path(executable)), bank.isEmpty() ? QString() : home.path(bank));
}

void TestStartup::firstStartMakesTheDatabaseFromTheSampleBankOnce()
{
    TempHome home;
    MessageLog log;
    const QString bin = home.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString expected = home.path(QStringLiteral(".local/share/Mirevo/qbpm.db"));

    // The start is played twice on one home: the first run must create the file and announce it
    // once, the second must leave both the file and the message count as they are.
    const startup::PreparedDatabase first = startup::prepareDatabase(bin, userDataFolder(), kSampleBank);
    QVERIFY(first.created);
    QCOMPARE(first.path, expected);
    QVERIFY(first.questions > 0);
    QCOMPARE(questionCount(expected), first.questions);
    startup::tellWhatWasCreated(nullptr, first);
    QCOMPARE(log.texts.size(), 1);
    QCOMPARE(log.icons[0], QMessageBox::Information);
    QVERIFY(log.texts[0].contains(expected));

    // The learner's answers are in it now: the next start uses it as it is and says nothing.
    {
        // The block closes this connection before the second start opens the same file.
        auto db = Database::openExisting(expected);
        db->exec(Statement("update qbpm set HANTEI = '○' where rowid = 1"));
    }
    const startup::PreparedDatabase second = startup::prepareDatabase(bin, userDataFolder(), kSampleBank);
    QVERIFY(!second.created);
    QCOMPARE(second.path, expected);
    startup::tellWhatWasCreated(nullptr, second);
    QCOMPARE(log.texts.size(), 1);
    auto db = Database::openExisting(expected);
    QSqlQuery q = db->exec(Statement("select count(*) from qbpm where HANTEI = '○'"));
    QVERIFY(q.next());
    // A file made again from the bank would have lost the mark set above, and the count would not
    // be 1.
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestStartup::firstStartFailureIsReportedAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no sample bank") << "nobank";
    QTest::newRow("sample bank with a fault") << "badbank";
    QTest::newRow("data folder cannot be made") << "blocked";
}

void TestStartup::firstStartFailureIsReportedAndLeavesNoFile()
{
    QFETCH(QString, fault);
    TempHome home;
    MessageLog log;
    const QString bin = home.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QString bank = kSampleBank;
    if (fault == u"nobank") {
        // An empty path is also what findSampleBank returns when it finds nothing.
        bank.clear();
    } else if (fault == u"badbank") {
        bank = home.path(QStringLiteral("bad-bank"));
        QDir().mkpath(bank);
        QFile json(bank + QStringLiteral("/bank.json"));
        QVERIFY(json.open(QIODevice::WriteOnly));
        // Well-formed JSON whose only question has nothing but an id, so the failure comes from
        // the content and not from the parsing.
        json.write("{\"format\": \"mirevo-bank\", \"version\": 1, \"questions\": [{\"id\": 1}]}");
    } else {
        // With .local being a file, .local/share/Mirevo cannot be created beneath it.
        touch(home.path(QStringLiteral(".local"))); // a file where the folder should be
    }

    const startup::PreparedDatabase prepared = startup::prepareDatabase(bin, userDataFolder(), bank);
    QVERIFY(!prepared.created);
    // The path is filled in even on failure, which lets the next check look for a leftover file
    // exactly where one would be.
    QCOMPARE(prepared.path, home.path(QStringLiteral(".local/share/Mirevo/qbpm.db")));
    QVERIFY(!QFileInfo::exists(prepared.path));
    QCOMPARE(log.criticals().size(), 1);
    QVERIFY(log.criticals()[0].startsWith(QStringLiteral("学習データのファイルを作れませんでした")));
    startup::tellWhatWasCreated(nullptr, prepared);
    // Still the one error message: with created false, tellWhatWasCreated adds nothing to it.
    QCOMPARE(log.texts.size(), 1);
}

void TestStartup::helpPageNamesTheFileInUse()
{
    TempDb t;
    // The fixture lets go of the file first, as the window opens it by path on its own connection.
    t.close();
    FixedClock clock(tokyo(2024, 5, 1));
    TForm1 window(t.path(), clock);
    auto *label = window.findChild<QLabel *>(QStringLiteral("lblDatabaseFile"));
    QVERIFY(label);
    QVERIFY(label->text().endsWith(QDir::toNativeSeparators(t.path())));
}

void TestStartup::missingTranslationsStartSilentlyInQtDefaults()
{
    MessageLog log;
    QTemporaryDir empty;
    // An empty folder stands in for missing translation files. The call returns false, the buttons
    // keep Qt's English texts, and the locale still becomes Japanese.
    QVERIFY(!startup::useJapanese(*QCoreApplication::instance(), empty.path()));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    QVERIFY(log.texts.isEmpty());
}

void TestStartup::messageBoxAsksInJapanese()
{
    QVERIFY(loadJapanese());
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("置き換えますか"),
                    QMessageBox::Yes | QMessageBox::No);
    // Compares the beginning only, since a shortcut letter such as (&Y) may follow the word.
    QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
    QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
}

void TestStartup::saveDialogIsJapanese()
{
    QVERIFY(loadJapanese());
    QFileDialog dialog;
    // The platform's own dialog has no Qt child widgets, so the label and buttons looked up below
    // exist only in Qt's version.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    QVERIFY(label);
    QVERIFY2(label->text().startsWith(QStringLiteral("ファイル名")), qPrintable(label->text()));
    const QStringList buttons = [&] {
        QStringList texts;
        for (auto *button : dialog.findChildren<QPushButton *>())
            texts << button->text();
        return texts;
    }();
    QVERIFY2(buttons.contains(QStringLiteral("保存(&S)")), qPrintable(buttons.join(u'|')));
}

void TestStartup::replaceQuestionIsJapanese()
{
    QVERIFY(loadJapanese());
    QTemporaryDir dir;
    // The file must already exist, or saving under its name would raise no question.
    touch(dir.filePath(QStringLiteral("history.csv")));
    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("history.csv"));
    QString question;
    QStringList buttons;
    // The question is modal: read and answer it "いいえ" from inside its own loop.
    QTimer::singleShot(0, &dialog, [&] {
        // Runs inside save->click(), which does not return until the box is closed; the timer
        // therefore has to be set before the click. If no message box is up, question stays empty
        // and the check below fails.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // Closes the box and lets the click return, so its texts are read before this.
        box->button(QMessageBox::No)->click();
    });
    auto *save = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
    QVERIFY(save);
    save->click();
    QVERIFY2(question.contains(QStringLiteral("置き換えますか")), qPrintable(question));
    QVERIFY2(buttons.contains(QStringLiteral("はい(&Y)")) && buttons.contains(QStringLiteral("いいえ(&N)")),
             qPrintable(buttons.join(u'|')));
    QVERIFY(dialog.result() != QDialog::Accepted); // "いいえ": the file is not taken
}

void TestStartup::editContextMenuIsJapanese()
{
    QVERIFY(loadJapanese());
    QLineEdit edit(QStringLiteral("WBS"));
    // The caller owns the menu that createStandardContextMenu returns.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts; // "コピー(&C)\tCtrl+C": the caption, then the shortcut
    for (QAction *action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);
    // contains() on a list matches whole entries, hence the shortcut cut off above.
    QVERIFY2(texts.contains(QStringLiteral("コピー(&C)")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("すべてを選択")), qPrintable(texts.join(u'|')));
}

void TestStartup::datesFollowJapanese()
{
    // The result is not needed: dates come from the locale data built into Qt, not from the
    // translation files.
    loadJapanese();
    QCOMPARE(QLocale().toString(QDate(2024, 10, 13), QLocale::LongFormat), QStringLiteral("2024年10月13日日曜日"));
    QDateEdit edit(QDate(2024, 10, 13));
    // A new widget without a parent takes the default locale, so the edit has to be created after
    // the call above.
    QCOMPARE(edit.locale().language(), QLocale::Japanese);
}

// Creates a full QApplication, which the dialogs and other widgets in these tests require.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
