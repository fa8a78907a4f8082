/*
 * Builds the two whole-table reads of qbpm; both take their column list from the schema, so their
 * rows share one layout.
 */
#include "selection/statements.h"

#include "storage/schema.h"

namespace mirevo::selection {

Statement allQuestions()
{
    return Statement(QStringLiteral("SELECT %1 FROM qbpm ORDER BY ID").arg(schema::questionColumns()));
}

Statement allPoints()
{
    return Statement(QStringLiteral("SELECT %1 FROM qbpm ORDER BY category_number,keyword,id")
                         .arg(schema::questionColumns()));
}

} // namespace mirevo::selection
