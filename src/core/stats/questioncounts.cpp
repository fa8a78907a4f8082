/*
 * Only builds the SELECT over the kept counts; callers run it.
 */
#include "core/stats/questioncounts.h"

namespace mirevo::stats {

Statement questionCounts()
{
    return Statement("SELECT ID,answers,wrongs FROM question_counts ORDER BY ID");
}

} // namespace mirevo::stats
