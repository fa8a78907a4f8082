#pragma once

#include "core/forecast/walk.h"

#include <atomic>
#include <functional>

namespace mirevo::forecast {

// The memory model's 21 weights fitted to one learner's history: gradient descent (Adam) on the log loss
// of the time-ordered predictions of the answers given on a later day, each weight held within its
// published bounds and drawn towards its default. The initial stabilities start from what the second
// answers after each kind of first answer show. Fitted on the older 80 % of the history and judged on
// the newest 20 %, which the fit never sees.

// Below this many answers the newest fifth is too small to tell a better fit from luck.
inline constexpr int kMinFitAnswers = 500;
// The share of the history, oldest first, the weights are fitted on.
inline constexpr double kTrainShare = 0.8;
// A fit runs again by itself once the history has grown by half since the last one.
inline constexpr double kRefitGrowth = 1.5;

struct FitReport
{
    memory::Weights weights = memory::kDefaultWeights; // fitted
    int answers = 0;        // in the history
    int heldOutAnswers = 0; // scored answers in the newest 20 % (later-day answers)
    double heldOutDefault = 0; // log loss there with the default weights
    double heldOutFitted = 0;  // and with the fitted ones
    bool cancelled = false;
    // The fitted weights predict what the fit never saw better than the defaults.
    bool better() const { return !cancelled && heldOutAnswers > 0 && heldOutFitted < heldOutDefault; }
};

struct FitOptions
{
    int epochs = 0;         // 0: chosen from the history's size
    double learningRate = 0.04;
    double pull = 64;       // the pull towards the defaults, worth this many answers
    unsigned seed = 1;      // the order batches are drawn in
};

// progress(done, total) after each step; cancel, when set to true, ends the fit with cancelled set.
using FitProgress = std::function<void(int done, int total)>;
FitReport fitWeights(const std::vector<HistoryAnswer> &history, const FitProgress &progress = {},
                     const std::atomic<bool> *cancel = nullptr, const FitOptions &options = {});

// The stability after a first answer of each grade (index 0 Again, 1 Hard, 2 Good) that best predicts the
// answers that followed it on a later day, among answers before index `to`; the default where fewer than
// ten such answers say anything.
std::array<double, 3> initialStabilities(const std::vector<HistoryAnswer> &history, int to,
                                         const memory::Weights &weights);

} // namespace mirevo::forecast
