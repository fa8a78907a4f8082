#pragma once

#include "core/storage/database.h"

namespace mirevo::stats {

// How often each question was answered and how often wrongly over the whole history, by question id
// (table question_counts: ID, answers, wrongs). The answer table's trigger moves them inside the
// answer's own transaction, so selections by answer counts need not group the history.
// Note: the history groups a question's answers by its exam, number, category and keyword as they were
// when answered; where a selection must keep those groups apart (a bank update changed a question
// between answers), stat_question holds the same counts per group.
// Result columns: ID, answers, wrongs; by ID.
Statement questionCounts();

} // namespace mirevo::stats
