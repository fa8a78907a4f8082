#pragma once

#include <QString>

class QCoreApplication;
class QWidget;

namespace mirevo::startup {

// The folder of Qt's own translations (QLibraryInfo's TranslationsPath).
QString qtTranslationsFolder();

// Mirevo's interface is Japanese by design, whatever the system's locale: Qt's own texts (dialog buttons,
// the save dialog, edit menus, the date picker) are loaded in Japanese, and dates and numbers follow a
// Japanese locale. Without the translation files the program starts in Qt's default texts and says
// nothing. Returns whether Qt's texts were loaded.
bool useJapanese(QCoreApplication &app, const QString &translationsFolder = qtTranslationsFolder());

// The display scale (percent) this run starts with, decided before the application object is made, since
// Qt takes its scale factor then: a QT_SCALE_FACTOR the desktop or the learner set wins (0 is returned,
// nothing changed); else the scale stored in the learner's database, else the one that fits the primary
// screen (a first start). Sets QT_SCALE_FACTOR for a scale above 100. `applicationName` names the data
// folder, as in the program.
int chooseDisplayScale(int &argc, char **argv, const QString &applicationName);
// The scale chooseDisplayScale decided for this run; 0 when it was left to the desktop.
int displayScaleAtStart();

// The database this run uses, and what the first start made.
struct PreparedDatabase
{
    QString path;
    bool created = false; // made just now from the sample bank
    int questions = 0;    // how many questions the new file got
};

// Finds the learner's database (see locateDatabase). On the very first start, with no database anywhere,
// makes it in the data folder from the sample bank; a failure is shown in an error box and the window
// then opens on the missing file as usual.
PreparedDatabase prepareDatabase(const QString &executableFolder, const QString &userDataFolder,
                                 const QString &sampleBank);

// Tells the learner once, after the first start made the database, where it is.
void tellWhatWasCreated(QWidget *parent, const PreparedDatabase &db);

} // namespace mirevo::startup
