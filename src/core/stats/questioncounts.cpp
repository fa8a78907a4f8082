/*
 * Supplies per-question answer tallies, either read ready-made or regrouped from the history.
 */
#include "core/stats/questioncounts.h"

namespace mirevo::stats {

Statement questionCounts()
{
    return Statement("SELECT ID,answers,wrongs FROM question_counts ORDER BY ID");
}

namespace reference {

Statement questionCounts()
{
    // sum(MIS) is NULL when a question has only NULL there; coalesce turns that into 0.
    return Statement("SELECT ID,count(*) AS answers,coalesce(sum(MIS),0) AS wrongs FROM \"qbpm:qbrecord\" "
                     "WHERE ID IS NOT NULL GROUP BY ID ORDER BY ID");
}

} // namespace reference

} // namespace mirevo::stats
