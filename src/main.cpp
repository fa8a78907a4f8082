#include "ui/app/startup.h"
#include "ui/app/tform1.h"
#include "core/storage/clock.h"
#include "core/storage/databaselocation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The per-user data folder is named after the application alone (~/.local/share/Mirevo): no
    // organization name, which would add a folder level.
    const QString name = QStringLiteral("Mirevo");
    // The learner's display scale is Qt's scale factor, which must be set before the application is made.
    mirevo::startup::chooseDisplayScale(argc, argv, name);
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(QStringLiteral("mirevo"));
    mirevo::startup::useJapanese(app);

    const QString bin = QCoreApplication::applicationDirPath();
    const mirevo::startup::PreparedDatabase db
        = mirevo::startup::prepareDatabase(bin, mirevo::userDataFolder(), mirevo::findSampleBank(bin));
    mirevo::SystemClock clock;
    mirevo::TForm1 window(db.path, clock);
    window.show();
    mirevo::startup::tellWhatWasCreated(&window, db);
    return QApplication::exec();
}
