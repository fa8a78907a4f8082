#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

namespace mirevo {

class Database;

// Bringing another computer's learning data (OTHER, a copy of its qbpm.db) into the database in use
// (TARGET). A learner who studies on two computers merges each file into the other as often as they like:
// nothing is ever counted twice.
//
// - OTHER is hostile until checked (core/merge/othercheck.h): its shape is compared with Mirevo's own on
//   a connection that trusts nothing in it before any row is read, its rows are read by named columns
//   only, and every value that would come in is checked; any fault refuses the whole file.
// - Answers: every history row of OTHER that TARGET does not have is appended, in answer time order.
//   Two rows are the same answer when question ID, answer date-time and answer letter are equal.
// - A question's last-answer mark and answer day come from its newest answer across both files; its
//   check mark from the file whose newest answer of that question is newer (TARGET's when they are equal
//   or neither file answered it).
// - Run log rows of OTHER whose start date-time TARGET does not have are appended; a run TARGET holds
//   unfinished (or finished earlier) that OTHER holds finished takes OTHER's end and minutes.
// - The statistics kept per answer are brought up to date, equal to a fresh count of the merged history.
// - OTHER is only read (opened read-only, never upgraded or written); TARGET is changed in one
//   transaction, after a copy of it has been made in its backups folder; a merge that brings nothing
//   writes nothing, not even the copy.
namespace merge {

// What a merge brings in.
struct Counts
{
    qint64 answers = 0;   // history rows appended
    qint64 runs = 0;      // run log rows appended
    qint64 questions = 0; // questions whose last-answer mark, day and check mark came from OTHER
    qint64 completedRuns = 0; // run log rows of TARGET finished by OTHER's end time
    qint64 memos = 0;     // memos whose newer edit is OTHER's
    bool nothing() const { return answers == 0 && runs == 0 && questions == 0 && completedRuns == 0 && memos == 0; }
    bool operator==(const Counts &) const = default;
};
// "解答 1,234 件、起動履歴 56 件": what comes in, as the confirmation and the summary say it.
QString countsText(const Counts &counts);

// Why OTHER cannot be brought in. TARGET is left exactly as it was.
enum class Refusal {
    Missing,          // no such file, or it cannot be opened
    NotMirevo,        // not an SQLite file, or another program's database
    Damaged,          // an SQLite file whose pages are broken
    Newer,            // made by a newer version of Mirevo
    BankDiffers,      // questions with TARGET's IDs but another exam, number or correct answer
    UnknownQuestions, // answers to questions TARGET's bank does not have
    SameFile,         // OTHER is TARGET itself (also through another path or a link)
    BadRows,          // rows whose values Mirevo never stores (a date in another form, a wrong mark, ...)
};

// A refusal, with its Japanese text for the learner: the first line says what happened to which file and
// what to do; a detail (the engine's text, the first IDs concerned) may follow on further lines.
class Refused : public std::runtime_error
{
public:
    Refused(Refusal reason, const QString &text, const QString &path, qint64 count = 0);
    Refusal reason() const { return m_reason; }
    QString text() const { return m_text; }
    QString path() const { return m_path; }
    // How many questions a bank refusal concerns, or how many rows are wrong.
    qint64 count() const { return m_count; }

private:
    Refusal m_reason;
    QString m_text;
    QString m_path;
    qint64 m_count;
};

// How the kept statistics follow the appended answers: through the answer table's trigger, row by row, or
// counted again from the whole merged history. Auto picks by how many answers come in.
enum class StatisticsWay { Auto, Trigger, Recount };

// Told how far a long merge has come. Until the answers to append have been found (a copy of TARGET is
// made first) the total is 0: busy, amount unknown; then done moves from 0 to total, and the step with
// done == total comes just before the commit.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Checks OTHER and counts what a merge would bring in, writing nothing anywhere (the confirmation's
// figures); now is the clock's, for the check that no answer lies in the future. Throws Refused, or
// DbError for a fault of TARGET.
Counts preview(Database &target, const QString &otherPath, const QDateTime &now);

// What a merge brought in, and where the copy of TARGET made before it is.
struct Merged
{
    Counts counts;
    QString backup; // empty when nothing came in
};

// Brings OTHER in. The backup copy is named after now; it is made only when every check has passed and
// something comes in. Throws Refused (nothing written, no copy made), or DbError (TARGET unchanged; the
// copy may have been made).
Merged mergeFrom(Database &target, const QString &otherPath, const QDateTime &now, const Progress &progress = {},
                 StatisticsWay way = StatisticsWay::Auto);

} // namespace merge
} // namespace mirevo
