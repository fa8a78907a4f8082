#pragma once

#include "storage/database.h"

namespace mirevo::selection {

// Every question in stored order: what the selection query holds when the program starts.
Statement allQuestions();

// Every question for the key points list, by category number, keyword and id.
Statement allPoints();

} // namespace mirevo::selection
