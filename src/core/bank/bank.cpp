/*
 * Turns a bank problem into one message, with its line only when above 0.
 */
#include "core/bank/bank.h"

namespace mirevo {

QString BankProblem::text() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

} // namespace mirevo
