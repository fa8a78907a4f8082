#pragma once

#include <QString>

namespace mirevo::numbertext {

// A value as the charts show it, "#,##0.###" in the Japanese locale: thousands grouped, at most three
// decimals, no trailing zeros (39.8166… as "39.817", 1234.5 as "1,234.5", 45 as "45").
QString showNumber(double value);

} // namespace mirevo::numbertext
