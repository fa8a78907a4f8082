#pragma once

#include <QString>

namespace mirevo::bench {

// Writes a new database at path with `questions` questions (texts of everyday length, a figure for every
// third) and `answers` answers spread over three years up to 2024-05-01, the same for every run: a few
// questions are answered very often, many rarely, the last 200 never; each question has its own share of
// wrong answers. The questions' last-answer marks and days follow their last answers.
void writeDatabase(const QString &path, int questions, int answers);

} // namespace mirevo::bench
