#pragma once

#include "core/storage/database.h"

#include <QString>

namespace mirevo::schema {

// The order in which anything built answer by answer from the history walks it (the review memory's
// replay, after a merge and in the upgrade step; the forecast's calibration): by answer date-time, and
// among answers of the same second by question, letter, mark and answer time. Two computers that hold
// the same answers in different stored orders (a merge appends the other's older answers after newer
// ones) walk them alike, so both end with the same figures. Never the stored row order.
inline const QString kAnswerTimeOrder = QStringLiteral("DATE_TIME,ID,ANS,MIS,ans_time,study_date");

// The history's given columns (a comma list of answer-table columns) in kAnswerTimeOrder, of the rows a
// condition on the history's columns selects (all when empty).
inline Statement answersInTimeOrder(const QString &columns, const QString &where = QString())
{
    return Statement(QStringLiteral("SELECT %1 FROM \"qbpm:qbrecord\"%2 ORDER BY %3")
                         .arg(columns, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, kAnswerTimeOrder));
}

} // namespace mirevo::schema
