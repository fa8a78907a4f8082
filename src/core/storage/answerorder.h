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

// The history's given columns (a comma list of answer-table columns) in kAnswerTimeOrder.
inline Statement answersInTimeOrder(const QString &columns)
{
    return Statement(QStringLiteral("SELECT %1 FROM \"qbpm:qbrecord\" ORDER BY %2").arg(columns, kAnswerTimeOrder));
}

} // namespace mirevo::schema
