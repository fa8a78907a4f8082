#pragma once

#include <QString>

namespace mirevo {

// Where the learner's database lives. A qbpm.db beside the executable wins (portable use, and the build
// tree that scripts/run prepares); an installed program cannot write beside itself in /usr/bin, so
// otherwise the file is in the per-user data folder, e.g. ~/.local/share/Mirevo/qbpm.db.
struct DatabaseLocation
{
    QString path;
    bool portable = false; // beside the executable
    bool exists = false;   // false on the very first start: the file is still to be made
};

// Decided from what is on disk in the two folders alone, so tests can point it at temporary ones.
DatabaseLocation locateDatabase(const QString &executableFolder, const QString &userDataFolder);

// The per-user data folder of the application (QStandardPaths::AppDataLocation): named after the
// application name, so that name must be set first.
QString userDataFolder();

// The sample bank that a first start loads: installed under ../share/mirevo/sample-bank next to the
// executable's bin folder (or in a system data folder), else the source tree's data/sample-bank when the
// executable runs from a build folder inside it. Empty when none is found.
QString findSampleBank(const QString &executableFolder);

} // namespace mirevo
