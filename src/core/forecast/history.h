#pragma once

#include "core/forecast/fit.h"
#include "core/review/memoryweights.h"

#include <functional>
#include <vector>

namespace mirevo {

class Database;

namespace forecast {

// The learner's history as the walk and the fit read it: in answer time order (DATE_TIME, and rows of
// the same moment in the order they were stored), rows without a question, a judgement or a study date
// left out, each answer graded as the memory model grades it. Progress after each slice of rows.
std::vector<HistoryAnswer> readHistory(Database &db, const std::function<void(int done, int total)> &progress = {});

// Keeps what a fit found, and when its weights predicted the newest fifth better than the defaults,
// takes them: every question's memory and due date replayed with them, all in one transaction. Returns
// the record stored. Throws DbError; nothing changed then.
review::FitRecord adoptFit(Database &db, const FitReport &report);

// Whether a fit should run by itself: enough answers, and none before, or the history has grown by half
// since the last one.
bool fitDue(Database &db);

} // namespace forecast
} // namespace mirevo
