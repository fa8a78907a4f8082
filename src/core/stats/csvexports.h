#pragma once

#include "core/csv/csvwriter.h"

namespace mirevo {

class Database;
class Dataset;

namespace stats {

// Told the rows written so far; false cancels the export (the writer's own progress).
using csv::CsvProgress;

// The first lines of the two exports, as a spreadsheet user knows them.
extern const QString kAnswerHistoryHeader;
extern const QString kKeyPointHeader;

// The whole answer history in stored order, every field of a row in the table's order, dates and times
// as a Japanese system shows them. Reads the table itself, not a view of it. Returns false when cancelled.
bool exportAnswerHistory(Database &db, const QString &path, const CsvProgress &progress = {});

// Every row of a key points list in its order: category number, large and middle category, keyword, id,
// exam and key point. Returns false when cancelled.
bool exportKeyPoints(const Dataset &points, const QString &path, const CsvProgress &progress = {});

} // namespace stats
} // namespace mirevo
