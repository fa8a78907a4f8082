/*
 * Replays the history in order and scores, answer by answer, what could have been predicted
 * beforehand, once with the memory model and once with a plain success rate per category. In both
 * walks the prediction is made before the answer updates any state; otherwise it would already
 * know the outcome. Both score the same answers from index from on, namely first answers and
 * later-day repeats, so their results can be compared directly.
 */
#include "core/forecast/walk.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace mirevo::forecast {

namespace {

// Numbers outside 1 to 23 share slot 0, which keeps the index within the arrays of 24.
int slot(int category)
{
    return category >= 1 && category <= 23 ? category : 0;
}

struct Memory
{
    memory::Formulas<double>::State state;
    qint64 last = 0;
};

} // namespace

void Calibration::add(double chance, bool right)
{
    // Without the limits a wrong answer at chance 1 would add an infinite loss and ruin the sum.
    chance = std::clamp(chance, kLowestChance, kHighestChance);
    const int bin = std::min(kBins - 1, int(chance * kBins));
    ++count[bin];
    predictedSum[bin] += chance;
    rightCount[bin] += right;
    ++answers;
    logLossSum -= right ? std::log(chance) : std::log(1.0 - chance);
}

double Calibration::rmseBins() const
{
    if (!answers)
        return 0.0;
    double sum = 0;
    for (int b = 0; b < kBins; ++b) {
        const double gap = meanPredicted(b) - shareRight(b);
        sum += count[b] * gap * gap;
    }
    return std::sqrt(sum / answers);
}

WalkScores walkModel(const std::vector<HistoryAnswer> &history, const memory::Weights &weights, int from)
{
    const auto f = memory::formulasOf(weights);
    WalkScores scores;
    FirstAnswerRates first;
    QHash<qint64, Memory> memories;
    memories.reserve(8192);
    for (int i = 0; i < int(history.size()); ++i) {
        const HistoryAnswer &a = history[i];
        auto it = memories.find(a.question);
        if (it == memories.end()) {
            // Answers before from are still learned from below; they just aren't scored.
            if (i >= from)
                scores.all.add(first.chance(a.category), a.right());
            first.add(a.category, a.right());
            memories.insert(a.question, {f.initial(a.grade), a.day});
            continue;
        }
        Memory &m = *it;
        const qint64 days = std::max<qint64>(0, a.day - m.last);
        double r = 1;
        m.state = f.next(m.state, double(days), a.grade, &r);
        m.last = std::max(m.last, a.day);
        // r is the recall that next() reports for this answer. A same-day repeat has already moved
        // the memory above but isn't scored.
        if (days > 0 && i >= from) {
            scores.all.add(chanceFromRecall(r), a.right());
            scores.repeats.add(chanceFromRecall(r), a.right());
        }
    }
    return scores;
}

WalkScores walkCategoryRate(const std::vector<HistoryAnswer> &history, int from)
{
    WalkScores scores;
    struct Last
    {
        bool right = false;
        qint64 day = 0;
    };
    QHash<qint64, Last> last;
    std::array<int, 24> answered{};
    std::array<int, 24> right{};
    for (int i = 0; i < int(history.size()); ++i) {
        const HistoryAnswer &a = history[i];
        const int c = slot(a.category);
        // One right and one wrong answer are assumed in advance, so an unseen category starts at
        // 0.5 instead of 0 / 0; 3 right out of 4 give 4 / 6 ≈ 0.67.
        const double chance = (right[c] + 1.0) / (answered[c] + 2.0);
        auto it = last.find(a.question);
        const bool repeat = it != last.end();
        if (i >= from && (!repeat || a.day > it->day)) {
            scores.all.add(chance, a.right());
            if (repeat)
                scores.repeats.add(chance, a.right());
        }
        if (repeat) {
            // A question counts once, by its latest answer: from wrong to right adds 1, from right
            // to wrong takes 1 away, and answered stays as it is.
            right[c] += int(a.right()) - int(it->right);
            *it = {a.right(), std::max(it->day, a.day)};
        } else {
            ++answered[c];
            right[c] += a.right();
            last.insert(a.question, {a.right(), a.day});
        }
    }
    return scores;
}

} // namespace mirevo::forecast
