#pragma once

#include <QList>
#include <QString>

namespace mirevo {

class Database;

// An exam's name with its number of questions, as every list of exams shows it: "2023年プロマネ2（25問）".
QString examLabel(const QString &name, int questions);

// One exam the bank holds, as the lists of exams show it.
struct ExamEntry
{
    QString name;
    int questions = 0; // questions in use (not set aside)
    bool pastPaper = false;

    // "2023年プロマネ2（25問）"
    QString label() const { return examLabel(name, questions); }
};

// The exams of the question table: past papers newest first, the learner's own names after them
// (examname.h's order), each with its questions in use. An exam whose questions are all set aside is
// not listed: no selection would find anything in it.
QList<ExamEntry> examList(Database &db);

// The questions in use of the exam named by the SQL expression `exam`, as a scalar subquery: the count
// examList gives, for a statement that lists exams from elsewhere (the history's).
QString questionsInUse(const QString &exam);

} // namespace mirevo
