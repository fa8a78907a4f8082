#include "ui/app/tform1.h"
#include "core/storage/clock.h"
#include "core/storage/schema.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirevo"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

    mirevo::SystemClock clock;
    mirevo::TForm1 window(QDir(QCoreApplication::applicationDirPath()).filePath(mirevo::schema::kDatabaseFileName),
                          clock);
    window.show();
    return QApplication::exec();
}
