#pragma once

#include "core/bank/bank.h"

namespace mirevo {

// Reads a bank folder and checks every row: the field values against the fixed exam names and category
// table, IDs unique, the correct choice one of ア イ ウ エ, every named figure present and decoded by imageCheck.
// Problems are collected, not thrown, so that one run reports all of them.
Bank readBank(const QString &folder, const ImageCheck &imageCheck, const BankProgress &progress = {});

} // namespace mirevo
