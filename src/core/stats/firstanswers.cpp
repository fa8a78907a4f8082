/*
 * Keeps running tallies of first answers per category and overall, from which chance() computes
 * its estimate on demand.
 */
#include "core/stats/firstanswers.h"

namespace mirevo::stats {

namespace {

int slot(int category)
{
    return category >= 1 && category <= 23 ? category : 0;
}

} // namespace

void FirstAnswerRates::add(int category, bool right)
{
    ++m_answered[slot(category)];
    m_right[slot(category)] += right;
    ++m_all;
    m_allRight += right;
}

void FirstAnswerRates::remove(int category, bool right)
{
    // Exact only with the same category and result that add() was given.
    --m_answered[slot(category)];
    m_right[slot(category)] -= right;
    --m_all;
    m_allRight -= right;
}

double FirstAnswerRates::chance(int category) const
{
    // With no answers this is 1/4; after one right answer it is 2/5, and that category's chance
    // becomes (1 + 10 × 0.4) / 11, about 0.45.
    const double overall = (m_allRight + 1.0) / (m_all + 4.0);
    const int c = slot(category);
    return (m_right[c] + kFirstAnswerPrior * overall) / (m_answered[c] + kFirstAnswerPrior);
}

int FirstAnswerRates::answers(int category) const
{
    return m_answered[slot(category)];
}

} // namespace mirevo::stats
