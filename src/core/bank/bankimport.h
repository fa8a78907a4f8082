#pragma once

// The question bank as the bank tool and the first start use it: reading and checking a bank folder, and
// writing its questions into a database.
#include "core/bank/bank.h"
#include "core/bank/bankreader.h"
#include "core/bank/bankwriter.h"
