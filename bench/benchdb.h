#pragma once

#include <QString>

namespace mirevo::bench {

// How long the parts of writing a database took, in wall-clock milliseconds.
struct WriteTimes
{
    double bank = 0;
    double history = 0;
    double statistics = 0;
    double review = 0;
};

// Writes a new database at path (which must not exist) with `questions` questions (texts of everyday
// length, a figure for every third) and `answers` answers spread over three years up to 2024-05-01, the
// same for every run: a few questions are answered very often, many rarely, the last 200 never; each
// question has its own share of wrong answers. The questions' last-answer marks and days follow their
// last answers, and the statistics and review memory kept per answer are computed from the history.
// Throws DbError.
WriteTimes writeDatabase(const QString &path, int questions, int answers);

} // namespace mirevo::bench
