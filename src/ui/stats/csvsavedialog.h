#pragma once

#include "core/csv/csvwriter.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace mirevo {

class Clock;
class Dataset;

// The save dialog's file list in Japanese whatever the system's locale: the type column names the kind
// of file ("フォルダー", "CSV ファイル") and the date column shows yyyy/MM/dd HH:mm.
class JapaneseFileListModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The one save dialog of both CSV exports ("SaveDialog1"), and the way an export runs: the learner picks
// a file (".csv" added when the name has none; the export's name with the day, 解答履歴_yyyymmdd.csv, offered
// in the documents folder first, then in the folder last used, and the name chosen last for the same export; replacing an existing file asked first), a long export shows its progress and can be cancelled, and a
// failure is reported with the file and the reason.
class CsvSaveDialog : public QObject
{
    Q_OBJECT

public:
    explicit CsvSaveDialog(const Clock &clock, QObject *parent = nullptr);

    // The name offered for an export called `title` ("解答履歴"): the name chosen for the same export last
    // in this run; the first time, title_yyyymmdd.csv on the clock's day, in the folder last used, else in
    // the documents folder.
    QString suggestedPath(const QString &title) const;
    // Asks for the file to write, offering suggestedPath(title); empty when the learner cancels.
    QString choose(QWidget *parent, const QString &title);
    QString lastName() const { return m_lastName; }

    // Writes the rows of a list to the chosen file with write(path, progress); the list is then on its
    // last row, as after walking it. Returns true when a file was written; false when the learner
    // cancelled (nothing written, the list where it was) or it failed (reported).
    using Write = std::function<bool(const QString &path, const csv::CsvProgress &progress)>;
    // A written file is announced through saved().
    bool exportCsv(QWidget *parent, Dataset &rows, const QString &title, const Write &write);

signals:
    void saved(const QString &path);

private:
    const Clock &m_clock;
    QString m_lastName;
    QHash<QString, QString> m_lastNames; // by export title
};

} // namespace mirevo
