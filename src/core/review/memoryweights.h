#pragma once

#include "core/memory/fsrsmodel.h"

#include <QString>

#include <optional>

namespace mirevo {

class Database;

namespace review {

// The memory model's weights this learner's schedule runs on, kept in the database's settings so that an
// upgrade or a copy of the file carries them: the published defaults until a fit has been adopted.

// What the last fit found, kept beside the weights: shown on the forecast page, and the size of the
// history it saw decides when the next fit runs by itself.
struct FitRecord
{
    int answers = 0;           // answers in the history fitted
    int heldOutAnswers = 0;    // later-day answers in its newest 20 %
    double heldOutDefault = 0; // log loss there with the default weights
    double heldOutFitted = 0;  // and with the fitted ones
    bool adopted = false;      // the fitted weights predicted better and were taken
};

// The weights in use. A stored value that is not 21 finite numbers within their bounds counts as unset.
memory::Weights memoryWeights(Database &db);
// The last fit, nullopt before the first.
std::optional<FitRecord> lastFit(Database &db);
// Stores the record of a fit and, when it was adopted, its weights; inside the caller's transaction (the
// caller replays the memory with them in the same one).
void storeFit(Database &db, const FitRecord &record, const memory::Weights &weights);

// The weights as stored: 21 numbers with full precision, separated by commas.
QString weightsText(const memory::Weights &weights);
std::optional<memory::Weights> weightsFromText(const QString &text);

} // namespace review
} // namespace mirevo
