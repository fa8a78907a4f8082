/*
 * Settles the display scale, the interface language and the database file for a run.
 * chooseDisplayScale has to come before the program's own application object, because Qt reads
 * QT_SCALE_FACTOR while that object is constructed; its result stays in a static that
 * displayScaleAtStart reads. useJapanese needs the application object to exist. prepareDatabase
 * returns a record from which tellWhatWasCreated decides whether there is anything to say.
 */
#include "ui/app/startup.h"

#include "core/bank/bankimport.h"
#include "core/bank/pngcheck.h"
#include "core/storage/database.h"
#include "core/settings/displayscale.h"
#include "core/storage/databaselocation.h"
#include "ui/widgets/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mirevo::startup {

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool useJapanese(QCoreApplication &app, const QString &translationsFolder)
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), translationsFolder))
        return false;
    // Installing does not pass ownership to Qt, so the pointer is released to the parent, app,
    // which deletes the translator. When loading fails, the unique_ptr deletes it instead and the
    // Japanese locale stays set.
    QCoreApplication::installTranslator(translator.release());
    return true;
}

namespace {
int &scaleAtStart()
{
    static int percent = 0;
    return percent;
}
} // namespace

int chooseDisplayScale(int &argc, char **argv, const QString &applicationName)
{
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return scaleAtStart() = 0;
    int percent = 0;
    {
        // A short-lived application object: the executable's folder, the data folder and the screen are
        // known only through one, and the window's own must be made after the factor is set.
        QGuiApplication probe(argc, argv);
        QCoreApplication::setApplicationName(applicationName);
        const QString bin = QCoreApplication::applicationDirPath();
        // A result of 0 means no stored scale, and the screen's size then decides.
        percent = displayscale::storedIn(locateDatabase(bin, userDataFolder()).path);
        if (percent == 0)
            percent = QGuiApplication::primaryScreen() ? displayscale::fitting(QGuiApplication::primaryScreen()->size())
                                                       : displayscale::choices().constFirst();
    }
    // 125 is written as "1.25"; 100 leaves the variable unset.
    if (percent != 100)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(percent / 100.0));
    return scaleAtStart() = percent;
}

int displayScaleAtStart()
{
    return scaleAtStart();
}

PreparedDatabase prepareDatabase(const QString &executableFolder, const QString &userDataFolder,
                                 const QString &sampleBank)
{
    const DatabaseLocation location = locateDatabase(executableFolder, userDataFolder);
    PreparedDatabase prepared{location.path};
    if (location.exists)
        return prepared;
    try {
        // Thrown inside the try so that a missing bank ends in the same error box as a failed
        // creation.
        if (sampleBank.isEmpty())
            throw DbError(QStringLiteral("見本の問題集 (mirevo/sample-bank) が見つかりません"));
        // If this throws, created stays false and tellWhatWasCreated says nothing.
        prepared.questions = createDatabaseFromBank(location.path, sampleBank, pngProblem).added;
        prepared.created = true;
    } catch (const DbError &error) {
        // Both texts go into one arg call, so a "%2" within the path is not taken for a
        // placeholder.
        messages::critical(nullptr, QStringLiteral("学習データのファイルを作れませんでした: %1\n"
                                                   "フォルダに書き込めるか確かめてから、もう一度起動してください。\n\n%2")
                                        .arg(QDir::toNativeSeparators(location.path), error.text()));
    }
    return prepared;
}

void tellWhatWasCreated(QWidget *parent, const PreparedDatabase &db)
{
    if (!db.created)
        return;
    messages::info(parent, QStringLiteral("学習データのファイルを新しく作り、見本の問題集 %1 問を入れました。\n%2\n"
                                          "解答の記録はこのファイルに残ります。")
                               .arg(db.questions)
                               .arg(QDir::toNativeSeparators(db.path)));
}

} // namespace mirevo::startup
