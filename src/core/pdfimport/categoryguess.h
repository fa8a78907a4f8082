#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace mirevo::pdfimport {

// The middle category of a new question, suggested from the questions already classified: each text as a
// vector of its character pairs weighted by TF-IDF, the five most similar by cosine, and their categories
// voted by similarity.
struct CategoryGuess
{
    int category = 0;       // 1–23, 0 when nothing is similar enough to say
    double confidence = 0;  // 0–1: the winner's share of the vote, lowered when even the nearest is far
    bool sure() const;
};

// Below this a suggestion is flagged for the learner to check.
constexpr double kSureCategory = 0.5;

class CategoryGuesser
{
public:
    void add(const QString &text, int category);
    CategoryGuess guess(const QString &text) const;
    qsizetype size() const { return m_categories.size(); }

private:
    using Vector = QHash<quint32, float>;
    Vector counts(const QString &text) const;
    void prepare() const;

    QList<Vector> m_counts;
    QList<int> m_categories;
    // Built on the first guess: document frequency, unit vectors, and an index from pair to documents.
    mutable bool m_ready = false;
    mutable QHash<quint32, float> m_idf;
    mutable QHash<quint32, QList<QPair<int, float>>> m_index;
};

} // namespace mirevo::pdfimport
