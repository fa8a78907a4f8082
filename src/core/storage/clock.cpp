/*
 * Reads the system's local wall-clock time afresh on each call.
 */
#include "core/storage/clock.h"

namespace mirevo {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

} // namespace mirevo
