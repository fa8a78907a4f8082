#pragma once

#include <QString>

namespace mirevo {

// What an EXAM_NAME names. A past paper is "YYYY年プロマネ1" or "YYYY年プロマネ2" for a year from 2009 to
// 2099, or "YYYY年プロマネ" for 2004–2008 (one paper a year then). Any other short name is the learner's
// own set ("自作問題", "参考書A"), which the mock exam's blueprint and the forecast's newest papers never
// count. A name that looks like a paper but is not one ("2024年プロマネ3", "２０２４年プロマネ１",
// "2003年プロマネ1") is refused, so that a typo never turns a paper into an own set.
enum class ExamKind { PastPaper, Own, Invalid };

ExamKind examKind(const QString &name);
inline bool isPastPaper(const QString &name) { return examKind(name) == ExamKind::PastPaper; }
// A past paper of the morning's second part (午前Ⅱ, the 25 questions of this examination's own field):
// "YYYY年プロマネ2" from 2009, and the one paper "YYYY年プロマネ" of 2004–2008. "YYYY年プロマネ1" is the
// first part, common to several examinations.
bool isMorningTwoPaper(const QString &name);
// Why the name cannot be an exam name, in the bank tool's words; empty when it can.
QString examNameProblem(const QString &name);

// An own exam name is at most this many characters, on one line.
constexpr int kMaxOwnExamNameLength = 40;

// A SQL condition true for the past papers' names in column `column` (the same rule as examKind).
QString pastPaperCondition(const QString &column = QStringLiteral("EXAM_NAME"));
// The order every list of exams shows: past papers newest first (year, then paper 2 before 1), the
// learner's own names after them by name. It sorts by three keys, each ascending: `own` (0 for a past
// paper, 1 for an own name), `paper` (minus year × 10 + paper for a past paper, so the newest comes first;
// null for an own name), then the name itself. A statement sorts by them in SQL (examOrder); a list kept
// in memory selects `own` and `paper` as columns and compares the values as the engine does, so the two
// agree row for row. Expressions over a text column named `column`.
struct ExamOrderKeys
{
    QString own;
    QString paper;
};
ExamOrderKeys examOrderKeys(const QString &column = QStringLiteral("EXAM_NAME"));
// The ORDER BY terms of that order.
QString examOrder(const QString &column = QStringLiteral("EXAM_NAME"));
// The same order in C++: whether a comes before b (own names by their UTF-8 bytes, as the engine sorts).
bool examBefore(const QString &a, const QString &b);

} // namespace mirevo
