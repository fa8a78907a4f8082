#pragma once

#include <QDateTime>
#include <QString>

namespace mirevo {
class Database;
}

namespace mirevo::memo {

// The learner's own note on a question (メモ). It is the learner's data: a bank update never touches it,
// and a merge keeps the newer edit of each question's memo. An emptied memo keeps its row, with the time
// it was emptied, so that the emptying travels through a merge like any other edit.

// A memo is at most this many characters.
constexpr int kMaxLength = 10000;

// The memo of a question; empty when it has none.
QString text(Database &db, qint64 id);
// Stores the memo (cut to kMaxLength) with the time of the edit, in its own transaction; the same text
// as stored changes nothing. Throws DbError.
void store(Database &db, qint64 id, const QString &text, const QDateTime &now);

// Brings the memos of the attached database `other` into main: each question's memo with the newer edit
// time wins (a tie keeps main's). Rows whose values are not a question ID, a text and a date-time are
// skipped. A file from before memos has none. Inside the caller's transaction; returns how many came in.
qint64 mergeFrom(Database &db, const QString &other);
// How many memos mergeFrom would bring in, writing nothing.
qint64 countIncoming(Database &db, const QString &other);

} // namespace mirevo::memo
