#pragma once

#include <QList>
#include <QString>

namespace mirevo {

class Database;

// One exam the bank holds, as the lists of exams show it.
struct ExamEntry
{
    QString name;
    int questions = 0; // questions in use (not set aside)
    bool pastPaper = false;

    // "2023年プロマネ2（25問）"
    QString label() const;
};

// The exams of the question table: past papers newest first, the learner's own names after them
// (examname.h's order), each with its questions in use. An exam whose questions are all set aside is
// not listed: no selection would find anything in it.
QList<ExamEntry> examList(Database &db);

} // namespace mirevo
