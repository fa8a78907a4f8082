#pragma once

#include <QDate>
#include <QString>

namespace mirevo::bench {

// What the large-database generator writes: a bank and a history whose size a benchmark chooses.
struct GeneratorOptions
{
    int questions = 5000;
    int answers = 0;
    int days = 730;                        // the history's span, oldest day first
    QDate firstDay = QDate(2022, 10, 1);
    int figureEvery = 10;                  // every n-th question carries a ~20 kB figure
    quint32 seed = 1;
};

// How long the parts took, in milliseconds.
struct GeneratorTimes
{
    double bank = 0;
    double history = 0;
    double statistics = 0;
};

// Writes a new database at path (which must not exist): the whole schema, the bank, a history of the
// given size spread over the span of days, the questions' last marks and days taken from it, and the
// statistics kept per answer counted from it. The same options always give the same file contents.
// Throws DbError.
GeneratorTimes generateDatabase(const QString &path, const GeneratorOptions &options);

} // namespace mirevo::bench
