#pragma once

#include <array>

namespace mirevo::stats {

// The chance that a question never answered is answered right: the share of this learner's first answers
// in its middle category that were right, drawn towards the share over all their first answers as if
// that share had been seen kFirstAnswerPrior times more; with no first answers at all, a guess among
// four. Never a flat 50 %.
inline constexpr double kFirstAnswerPrior = 10;

class FirstAnswerRates
{
public:
    // category: 1 to 23 (anything else counts only in the overall share).
    void add(int category, bool right);
    // A first answer taken back.
    void remove(int category, bool right);
    double chance(int category) const;
    int answers() const { return m_all; }
    int answers(int category) const;

private:
    std::array<int, 24> m_answered{};
    std::array<int, 24> m_right{};
    int m_all = 0;
    int m_allRight = 0;
};

} // namespace mirevo::stats
