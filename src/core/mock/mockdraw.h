#pragma once

#include "core/stats/forecast.h"

#include <QDate>
#include <QList>

#include <array>
#include <cstdint>

namespace mirevo {

class Database;
struct ExamEntry;

namespace mock {

// A mock paper is drawn like the real one: as many questions of each middle category as the most recent
// papers give it, and within a category the questions the learner has seen least recently.

inline constexpr int kPaperQuestions = stats::kExamQuestions;

// Per middle category (index 0 is category 1).
using CategoryPlaces = std::array<int, stats::kCategories>;

// How many questions of each category a paper of `size` takes. Each category's share is its weight
// (its questions in the recent papers, `paperQuestions`) times the size; every category gets the whole
// part of its share and the places left go one each by largest remaining part (ties: the larger weight,
// then the lower category number). A category with fewer questions than its places (`available`) keeps
// what it has and its places go on to the next in that order, round again while places and questions
// are left; categories the recent papers never asked about come last. The counts sum to the size, or to
// every available question when the bank holds fewer.
CategoryPlaces paperCounts(const CategoryPlaces &paperQuestions, const CategoryPlaces &available,
                           int size = kPaperQuestions);

// A question the draw may take: its id, middle category and last answer day (null: never answered).
struct Candidate
{
    qint64 id = 0;
    int category = 0;
    QDate lastAnswered;
};

// Every question of the 23 middle categories, by id.
QList<Candidate> loadCandidates(Database &db);

// A drawn question.
struct PaperQuestion
{
    qint64 id = 0;
    int category = 0;
    int number = 0; // its number in its exam, for a paper of one past exam; 0 on a drawn paper
};

// Takes counts[c] questions of each category: never answered first, then those answered longest ago;
// among equals the order is random, from the seed. The paper lists the categories in number order.
QList<PaperQuestion> drawPaper(const QList<Candidate> &candidates, const CategoryPlaces &counts, std::uint64_t seed);

// The whole draw on the database: the recent papers' weights, the bank's questions.
QList<PaperQuestion> drawPaper(Database &db, const CategoryPlaces &paperQuestions, std::uint64_t seed);

// A paper of one past exam: its questions in their number order, as the exam set them, with the same
// time. The 午前Ⅱ papers the bank holds (isMorningTwoPaper), newest first, each with its questions in
// use (examList's order and counts); a paper missing some questions is offered with what it has, its
// label saying how many.
QList<ExamEntry> pastPapers(Database &db);
// The questions in use of the exam, by number (then ID); those set aside (使わない) are left out.
QList<PaperQuestion> examPaper(Database &db, const QString &exam);

} // namespace mock
} // namespace mirevo
