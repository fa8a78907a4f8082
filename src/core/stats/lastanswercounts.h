#pragma once

#include "core/storage/database.h"

#include <array>

namespace mirevo {

namespace study {
struct RecordedAnswer;
}

namespace stats {

// One row of the menu's category panel, counted from the questions' last-answer marks (a question counts
// once, however often it was answered).
struct CategoryCounts
{
    int all = 0;      // questions in the bank
    int answered = 0; // last mark ○ or ×
    int correct = 0;  // last mark ○
    bool operator==(const CategoryCounts &) const = default;
};

// The panel's figures: counted once from the question table when the window opens, then moved by each
// answer instead of being counted again.
class LastAnswerCounts
{
public:
    static constexpr int kRows = 24;
    static constexpr int kTotalRow = 24;

    LastAnswerCounts() = default;
    // Rows 1..24 in order.
    explicit LastAnswerCounts(const std::array<CategoryCounts, kRows> &rows) : m_rows(rows) {}

    // One grouped count over the question table.
    static LastAnswerCounts load(Database &db);

    // n = 1..23: the middle categories in panel order (middleCategories()); 24: all questions (合計).
    const CategoryCounts &row(int n) const;

    // Moves the answered question from its previous last mark to the new one. A question whose category
    // is none of the 23 counts only in the total row.
    void apply(const study::RecordedAnswer &recorded);
    // Moves it back, from the answer's mark to the one it had before: for an answer taken back.
    void undo(const study::RecordedAnswer &recorded);

    bool operator==(const LastAnswerCounts &) const = default;

private:
    void move(const QString &category, const QString &before, const QString &after);
    // The panel row of a category text, 0 when it is none of the 23.
    static int rowOf(const QString &category);

    std::array<CategoryCounts, kRows> m_rows{};
};

} // namespace stats
} // namespace mirevo
