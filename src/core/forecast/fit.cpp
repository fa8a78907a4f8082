/*
 * Finds the memory weights that best predict one learner's later-day answers. The older part of
 * the history is regrouped into one replayable sequence per question, a direct search sets the
 * three first-answer stabilities, and Adam then moves all the weights together from there. Each
 * batch replays its questions through the memory formulas on Dual numbers, so the loss arrives
 * with its gradient. Two plain walks at the end score the default and the fitted weights on the
 * answers after the split, which neither the search nor the descent reads.
 */
#include "core/forecast/fit.h"

#include "core/forecast/dual.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace mirevo::forecast {

namespace {

using memory::kWeightCount;
using D = Dual<kWeightCount>;

// One question's answers in time order: what the fit replays.
struct Step
{
    double days = 0;   // since the answer before (0: the first, or the same day)
    int grade = 3;
    bool scored = false; // a later-day answer in the part fitted on
};
struct Sequence
{
    std::vector<Step> steps;
    int scored = 0;
};

// Regroups the answers before index `to` by question, keeping their order; `to` must not exceed
// the history's size. index gives a question's place in both sequences and last. Answers on days
// 10, 10 and 13 become steps of 0, 0 and 3 days, and only the third is scored.
std::vector<Sequence> sequencesOf(const std::vector<HistoryAnswer> &history, int to)
{
    QHash<qint64, int> index;
    std::vector<Sequence> sequences;
    std::vector<qint64> last;
    for (int i = 0; i < to; ++i) {
        const HistoryAnswer &a = history[i];
        auto it = index.find(a.question);
        if (it == index.end()) {
            index.insert(a.question, int(sequences.size()));
            sequences.push_back({{{0, a.grade, false}}, 0});
            last.push_back(a.day);
            continue;
        }
        // A day before the latest one seen counts as no time passed, and last never moves back, so
        // a date out of order can't lengthen the next gap.
        const qint64 days = std::max<qint64>(0, a.day - last[*it]);
        last[*it] = std::max(last[*it], a.day);
        Sequence &s = sequences[*it];
        s.steps.push_back({double(days), a.grade, days > 0});
        s.scored += days > 0;
    }
    // A question without a later-day answer adds nothing to the loss. Erasing shifts the places
    // that index holds, so it has to come after the loop.
    std::erase_if(sequences, [](const Sequence &s) { return s.scored == 0; });
    return sequences;
}

// The log loss of one prediction, with its gradient.
D lossOf(const D &recall, bool right)
{
    // When p is replaced by a constant below, its derivatives go to zero: an answer beyond the
    // limits still adds its loss but no longer moves the weights.
    D p = recall * (1.0 - kGuessChance) + kGuessChance;
    if (p.v < kLowestChance)
        p = D(kLowestChance);
    else if (p.v > kHighestChance)
        p = D(kHighestChance);
    return right ? D(0.0) - log(p) : D(0.0) - log(D(1.0) - p);
}

double lossOf(double recall, bool right)
{
    const double p = std::clamp(chanceFromRecall(recall), kLowestChance, kHighestChance);
    return right ? -std::log(p) : -std::log(1.0 - p);
}

// Σ loss over a batch's scored answers and its gradient.
void accumulate(const memory::Formulas<D> &f, const Sequence &s, D &loss)
{
    // The first answer only sets the state, as nothing comes before it to predict it from.
    // Same-day answers add no loss but must still be replayed, because they change the state that
    // later predictions start from.
    auto state = f.initial(s.steps.front().grade);
    for (size_t k = 1; k < s.steps.size(); ++k) {
        const Step &step = s.steps[k];
        D r;
        state = f.next(state, step.days, step.grade, &r);
        if (step.scored)
            loss = loss + lossOf(r, step.grade > 1);
    }
}

double range(int i)
{
    return memory::kUpperBounds[i] - memory::kLowerBounds[i];
}

} // namespace

std::array<double, 3> initialStabilities(const std::vector<HistoryAnswer> &history, int to,
                                         const memory::Weights &weights)
{
    struct Seen
    {
        int grade;
        qint64 day;
        bool done;
    };
    QHash<qint64, Seen> first;
    std::array<std::vector<std::pair<double, bool>>, 3> after;
    for (int i = 0; i < std::min<int>(to, int(history.size())); ++i) {
        const HistoryAnswer &a = history[i];
        auto it = first.find(a.question);
        if (it == first.end()) {
            first.insert(a.question, {a.grade, a.day, false});
            continue;
        }
        if (it->done)
            continue;
        // Only the next answer counts, and only on a later day: one on the same day moves the memory
        // first.
        if (a.day > it->day)
            after[std::clamp(it->grade, 1, 3) - 1].push_back({double(a.day - it->day), a.right()});
        // Set after a same-day answer too, so such a question gives no pair at all, even if later
        // days follow.
        it->done = true;
    }
    const auto f = memory::formulasOf(weights);
    std::array<double, 3> result{weights[0], weights[1], weights[2]};
    for (int g = 0; g < 3; ++g) {
        const auto &pairs = after[g];
        if (pairs.size() < 10)
            continue;
        auto cost = [&](double logS) {
            const double s = std::exp(logS);
            double sum = 0;
            for (const auto &[days, right] : pairs)
                sum += lossOf(f.retrievability(days, s), right);
            return sum;
        };
        // Golden-section search on log S: the loss has one valley in S.
        double lo = std::log(memory::kLowerBounds[g]);
        double hi = std::log(memory::kUpperBounds[g]);
        const double phi = (std::sqrt(5.0) - 1) / 2;
        // Since phi² = 1 - phi, one inner point can be reused and each step needs one new cost. On
        // 0 to 1 the points are 0.382 and 0.618; if the left one is cheaper, the interval becomes
        // 0 to 0.618 and 0.382 is already its right inner point. After 60 steps about 3e-13 of the
        // interval is left.
        double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
        double c1 = cost(x1), c2 = cost(x2);
        for (int k = 0; k < 60; ++k) {
            if (c1 < c2) {
                hi = x2;
                x2 = x1;
                c2 = c1;
                x1 = hi - phi * (hi - lo);
                c1 = cost(x1);
            } else {
                lo = x1;
                x1 = x2;
                c1 = c2;
                x2 = lo + phi * (hi - lo);
                c2 = cost(x2);
            }
        }
        result[g] = std::clamp(std::exp((lo + hi) / 2), memory::kLowerBounds[g], memory::kUpperBounds[g]);
    }
    return result;
}

FitReport fitWeights(const std::vector<HistoryAnswer> &history, const FitProgress &progress,
                     const std::atomic<bool> *cancel, const FitOptions &options)
{
    FitReport report;
    report.answers = int(history.size());
    const int split = int(std::floor(history.size() * kTrainShare));
    const memory::Weights defaults = memory::kDefaultWeights;

    std::vector<Sequence> sequences = sequencesOf(history, split);
    const int trainScored = std::accumulate(sequences.begin(), sequences.end(), 0,
                                            [](int n, const Sequence &s) { return n + s.scored; });

    memory::Weights w = defaults;
    // Given the split, so that held-out answers don't shape the starting point. Without any
    // later-day answer before the split the defaults come back unchanged, both final scores are
    // equal and better() is false.
    const auto initial = initialStabilities(history, split, defaults);
    std::copy(initial.begin(), initial.end(), w.begin());

    // Also ensures at least one sequence, which the upper limit of the clamp below needs, and a
    // divisor above zero for the pull.
    if (trainScored > 0) {
        // Batches of whole questions, about 2,000 answers each, drawn in a new order every epoch.
        const int answers = std::accumulate(sequences.begin(), sequences.end(), 0,
                                            [](int n, const Sequence &s) { return n + int(s.steps.size()); });
        // 10,000 answers give 5 batches and 60 epochs, 300 steps in all. 100,000 give 50 batches;
        // 300 / 50 = 6 is raised to 8 epochs, so 400 steps.
        const int batches = std::clamp(answers / 2000, 1, int(sequences.size()));
        // Small histories take more passes, large ones fewer: about 300 steps, at most 8 passes over a
        // large history.
        const int epochs = options.epochs > 0 ? options.epochs : std::clamp(300 / batches, 8, 300);
        const int total = epochs * batches;
        std::mt19937 random(options.seed);
        std::vector<int> order(sequences.size());
        std::iota(order.begin(), order.end(), 0);

        // Adam's running means of the gradient and of its square, one per weight. They live across
        // batches and epochs, and t counts the updates made to them.
        std::array<double, kWeightCount> m{}, v{};
        const double beta1 = 0.9, beta2 = 0.999;
        int t = 0;
        for (int epoch = 0; epoch < epochs; ++epoch) {
            std::shuffle(order.begin(), order.end(), random);
            for (int b = 0; b < batches; ++b) {
                // A cancelled report keeps the default weights, not the half-fitted ones.
                if (cancel && cancel->load()) {
                    report.cancelled = true;
                    return report;
                }
                // Rebuilt for every batch because w has moved. Weight i is input i, so loss.d[i]
                // is the slope of the loss along that weight.
                memory::Formulas<D> f;
                for (int i = 0; i < kWeightCount; ++i)
                    f.w[i] = D::input(w[i], i);
                D loss;
                int scored = 0;
                // Deals out the shuffled questions in turn: with 7 questions and 3 batches, batch
                // 0 takes places 0, 3 and 6. Whole questions are shuffled, never single answers,
                // since a replay needs its steps in time order.
                for (size_t k = b; k < order.size(); k += batches) {
                    accumulate(f, sequences[order[k]], loss);
                    scored += sequences[order[k]].scored;
                }
                if (scored == 0)
                    continue;
                // Raised before use: at t = 0 the corrections below would divide by zero. With 300
                // steps the rate starts at the full 0.04 and is down to 0.02 at t = 151.
                ++t;
                // Cosine decay of the step size over the fit.
                const double rate = options.learningRate * 0.5 * (1 + std::cos(M_PI * (t - 1) / total));
                for (int i = 0; i < kWeightCount; ++i) {
                    // Slope of the penalty pull / trainScored · gap², where gap is the distance
                    // from the default as a share of the allowed range; the second division by the
                    // range is the chain rule. With a pull of 64, the factor is 0.1 at 640 scored
                    // answers and 0.01 at 6,400, so a longer history speaks louder than the
                    // defaults.
                    const double gap = (w[i] - defaults[i]) / range(i);
                    double g = loss.d[i] / scored + 2 * options.pull / trainScored * gap / range(i);
                    // One NaN would stay in m and v and spoil this weight for the rest of the fit.
                    if (!std::isfinite(g))
                        g = 0;
                    m[i] = beta1 * m[i] + (1 - beta1) * g;
                    v[i] = beta2 * v[i] + (1 - beta2) * g * g;
                    // The means start at zero and would be too small at first. At t = 1 this
                    // divides by 0.1, which gives back g itself.
                    const double mh = m[i] / (1 - std::pow(beta1, t));
                    const double vh = v[i] / (1 - std::pow(beta2, t));
                    w[i] = std::clamp(w[i] - rate * mh / (std::sqrt(vh) + 1e-8), memory::kLowerBounds[i],
                                      memory::kUpperBounds[i]);
                }
                if (progress)
                    progress(epoch * batches + b + 1, total);
            }
        }
    }
    report.weights = w;
    // Both walks replay the history from its start, so the memories are built up by the time
    // scoring begins at split. Only repeats are compared: the chance given to a first answer
    // doesn't depend on the weights.
    const WalkScores before = walkModel(history, defaults, split);
    const WalkScores after = walkModel(history, w, split);
    report.heldOutAnswers = before.repeats.answers;
    report.heldOutDefault = before.repeats.logLoss();
    report.heldOutFitted = after.repeats.logLoss();
    return report;
}

} // namespace mirevo::forecast
