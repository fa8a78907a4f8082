#pragma once

#include "core/csv/csvwriter.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace mirevo {

class Dataset;

// The one save dialog of both CSV exports ("SaveDialog1"), and the way an export runs: the learner picks
// a file (".csv" added when the name has none, the last chosen name offered again during the run,
// replacing an existing file asked first), a long export shows its progress and can be cancelled, and a
// failure is reported with the file and the reason.
class CsvSaveDialog : public QObject
{
    Q_OBJECT

public:
    explicit CsvSaveDialog(QObject *parent = nullptr);

    // Asks for the file to write; empty when the learner cancels.
    QString choose(QWidget *parent);
    QString lastName() const { return m_lastName; }

    // Writes the rows of a list to the chosen file with write(path, progress); the list is then on its
    // last row, as after walking it. Returns true when a file was written; false when the learner
    // cancelled (nothing written, the list where it was) or it failed (reported).
    using Write = std::function<bool(const QString &path, const csv::CsvProgress &progress)>;
    bool exportCsv(QWidget *parent, Dataset &rows, const Write &write);

private:
    QString m_lastName;
};

} // namespace mirevo
