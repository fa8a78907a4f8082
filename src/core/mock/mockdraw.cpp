#include "core/mock/mockdraw.h"

#include "core/bank/bankdomain.h"
#include "core/bank/examlist.h"
#include "core/bank/examname.h"
#include "core/storage/database.h"
#include "core/storage/schema.h"
#include "core/storage/timetext.h"

#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <random>

namespace mirevo::mock {

CategoryPlaces paperCounts(const CategoryPlaces &paperQuestions, const CategoryPlaces &available, int size)
{
    CategoryPlaces counts{};
    const qint64 total = std::accumulate(paperQuestions.begin(), paperQuestions.end(), qint64(0));
    // Shares in whole numbers: category c's share is size × w_c / total, its remaining part
    // (size × w_c) mod total, so ties are exact.
    std::array<qint64, stats::kCategories> remainder{};
    for (int c = 0; c < stats::kCategories; ++c) {
        const qint64 scaled = qint64(size) * paperQuestions[c];
        const int whole = total ? int(scaled / total) : 0;
        remainder[c] = total ? scaled % total : 0;
        counts[c] = std::min(whole, available[c]);
    }
    std::array<int, stats::kCategories> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (remainder[a] != remainder[b])
            return remainder[a] > remainder[b];
        return paperQuestions[a] > paperQuestions[b]; // then the lower number: the sort is stable
    });
    int left = size - std::accumulate(counts.begin(), counts.end(), 0);
    // Round after round in that order, among the categories of the recent papers first; a category they
    // never asked about gets a place only when those have no question left.
    for (const bool weightedOnly : {true, false}) {
        bool placed = true;
        while (left > 0 && placed) {
            placed = false;
            for (int c : order) {
                if (left > 0 && counts[c] < available[c] && (paperQuestions[c] > 0 || !weightedOnly)) {
                    ++counts[c];
                    --left;
                    placed = true;
                }
            }
        }
    }
    return counts;
}

QList<Candidate> loadCandidates(Database &db)
{
    QList<Candidate> candidates;
    // By CATEGORY text, as the forecast weighs the papers.
    // A question set aside (使わない) is never on a paper.
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT ID,CATEGORY,study_date FROM qbpm WHERE ID NOT IN (SELECT ID FROM %1) ORDER BY ID")
                                        .arg(schema::kUnusedTable)));
    while (q.next()) {
        const int category = middleCategoryNumber(q.value(1).toString());
        if (!category)
            continue;
        candidates << Candidate{q.value(0).toLongLong(), category,
                                q.isNull(2) ? QDate() : timetext::readDate(q.value(2).toString())};
    }
    return candidates;
}

QList<PaperQuestion> drawPaper(const QList<Candidate> &candidates, const CategoryPlaces &counts, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    struct Drawn
    {
        const Candidate *candidate;
        std::uint64_t lot;
    };
    std::array<QList<Drawn>, stats::kCategories> byCategory;
    for (const Candidate &c : candidates)
        if (c.category >= 1 && c.category <= stats::kCategories)
            byCategory[c.category - 1].append(Drawn{&c, random()});
    QList<PaperQuestion> paper;
    for (int c = 0; c < stats::kCategories; ++c) {
        QList<Drawn> &drawn = byCategory[c];
        const int take = std::min<int>(counts[c], drawn.size());
        std::partial_sort(drawn.begin(), drawn.begin() + take, drawn.end(), [](const Drawn &a, const Drawn &b) {
            const QDate &da = a.candidate->lastAnswered, &db = b.candidate->lastAnswered;
            if (da.isValid() != db.isValid())
                return !da.isValid(); // never answered first
            if (da != db)
                return da < db;
            return a.lot < b.lot;
        });
        for (int i = 0; i < take; ++i)
            paper << PaperQuestion{drawn[i].candidate->id, c + 1};
    }
    return paper;
}

QList<PaperQuestion> drawPaper(Database &db, const CategoryPlaces &paperQuestions, std::uint64_t seed)
{
    const QList<Candidate> candidates = loadCandidates(db);
    CategoryPlaces available{};
    for (const Candidate &c : candidates)
        ++available[c.category - 1];
    return drawPaper(candidates, paperCounts(paperQuestions, available), seed);
}

QList<ExamEntry> pastPapers(Database &db)
{
    QList<ExamEntry> papers = examList(db);
    papers.removeIf([](const ExamEntry &e) { return !isMorningTwoPaper(e.name); });
    return papers;
}

QList<PaperQuestion> examPaper(Database &db, const QString &exam)
{
    QSqlQuery q = db.exec(Statement(QStringLiteral("SELECT ID,CATEGORY,NUMBER FROM %1 WHERE EXAM_NAME=:exam AND ID NOT IN (SELECT ID FROM %2) "
                                                   "ORDER BY NUMBER,ID")
                                        .arg(schema::kQuestionTable, schema::kUnusedTable))
                              .bind(QStringLiteral(":exam"), exam));
    QList<PaperQuestion> paper;
    // By CATEGORY text, as a drawn paper groups its questions; 0 for a category outside the 23.
    while (q.next())
        paper << PaperQuestion{q.value(0).toLongLong(), middleCategoryNumber(q.value(1).toString()), q.value(2).toInt()};
    return paper;
}

} // namespace mirevo::mock
