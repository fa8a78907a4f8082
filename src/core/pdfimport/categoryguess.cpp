/*
 * Suggests a category for a text by comparing its character pairs with those of texts already
 * classified. add() only stores pair counts and marks the weights stale; the next guess() has
 * prepare() rebuild the pair weights, the unit vectors and the pair index from all stored texts.
 * guess() then weighs the new text the same way, scores it through the index and lets the nearest
 * texts vote. m_counts and m_categories run in parallel, and the index refers to a text by its
 * position in them.
 */
#include "core/pdfimport/categoryguess.h"

#include <algorithm>
#include <cmath>

namespace mirevo::pdfimport {

namespace {

constexpr int kNeighbours = 5;
// A nearest question less similar than this makes the vote worth less: texts that share only common
// particles say little about the subject.
constexpr double kCloseEnough = 0.25;

} // namespace

bool CategoryGuess::sure() const
{
    return category > 0 && confidence >= kSureCategory;
}

CategoryGuesser::Vector CategoryGuesser::counts(const QString &text) const
{
    // Spaces, line breaks and punctuation are dropped before pairing, so a pair can span a line
    // break. "AかA" gives aか and かa; fewer than two letters give an empty vector.
    QString letters;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            letters += c.toLower();
    Vector v;
    for (qsizetype i = 0; i + 1 < letters.size(); ++i)
        v[(quint32(letters[i].unicode()) << 16) | letters[i + 1].unicode()] += 1;
    return v;
}

void CategoryGuesser::add(const QString &text, int category)
{
    if (category <= 0)
        return;
    m_counts.append(counts(text));
    m_categories.append(category);
    m_ready = false;
}

void CategoryGuesser::prepare() const
{
    m_idf.clear();
    m_index.clear();
    QHash<quint32, int> df;
    for (const Vector &v : m_counts)
        for (auto it = v.begin(); it != v.end(); ++it)
            ++df[it.key()];
    const double n = double(m_counts.size());
    // A pair found in every text still weighs 1, not 0, so only a text without pairs has norm 0,
    // and its empty weight list means nothing is divided by it below.
    for (auto it = df.begin(); it != df.end(); ++it)
        m_idf.insert(it.key(), float(std::log((n + 1) / (it.value() + 1)) + 1));
    for (qsizetype d = 0; d < m_counts.size(); ++d) {
        double norm = 0;
        QList<QPair<quint32, float>> weights;
        for (auto it = m_counts[d].begin(); it != m_counts[d].end(); ++it) {
            const float w = it.value() * m_idf.value(it.key());
            weights.append({it.key(), w});
            norm += double(w) * w;
        }
        norm = std::sqrt(norm);
        for (const auto &[key, w] : std::as_const(weights))
            m_index[key].append({int(d), float(w / norm)});
    }
    m_ready = true;
}

CategoryGuess CategoryGuesser::guess(const QString &text) const
{
    if (m_counts.isEmpty())
        return {};
    if (!m_ready)
        prepare();
    const Vector query = counts(text);
    QHash<quint32, float> weights;
    double norm = 0;
    for (auto it = query.begin(); it != query.end(); ++it) {
        const auto idf = m_idf.constFind(it.key());
        if (idf == m_idf.constEnd())
            continue; // a pair no classified question has tells nothing
        const float w = it.value() * idf.value();
        weights.insert(it.key(), w);
        norm += double(w) * w;
    }
    if (norm == 0)
        return {};
    norm = std::sqrt(norm);
    QList<double> similarity(m_counts.size(), 0.0);
    for (auto it = weights.begin(); it != weights.end(); ++it)
        for (const auto &[doc, w] : m_index.value(it.key()))
            similarity[doc] += double(w) * it.value() / norm;

    QList<int> order(m_counts.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const qsizetype k = std::min<qsizetype>(kNeighbours, order.size());
    // Equal similarities go to the text added first, which keeps the result the same from run to
    // run.
    std::partial_sort(order.begin(), order.begin() + k, order.end(), [&](int a, int b) {
        return similarity[a] != similarity[b] ? similarity[a] > similarity[b] : a < b;
    });
    QHash<int, double> votes;
    double total = 0;
    for (qsizetype i = 0; i < k; ++i) {
        votes[m_categories[order[i]]] += similarity[order[i]];
        total += similarity[order[i]];
    }
    if (total <= 0)
        return {};
    CategoryGuess best;
    double bestVote = -1;
    // The hash has no fixed order, so equal votes go to the smaller category number.
    for (auto it = votes.begin(); it != votes.end(); ++it) {
        if (it.value() > bestVote || (it.value() == bestVote && it.key() < best.category)) {
            bestVote = it.value();
            best.category = it.key();
        }
    }
    // Similarities 0.2, 0.1 and 0.1 for categories 3, 3 and 5 give category 3 a share of 0.3 / 0.4
    // = 0.75; the nearest reaches only 0.2 / 0.25 = 0.8 of close enough, so the confidence is 0.6.
    best.confidence = bestVote / total * std::min(1.0, similarity[order[0]] / kCloseEnough);
    return best;
}

} // namespace mirevo::pdfimport
