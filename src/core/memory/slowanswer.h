#pragma once

namespace mirevo {

// From a minute and a half on, an answer counts as slow (the help page tells the learner so): on the
// stopwatch, in the answer history and in the memory model's grade alike.
inline constexpr int kSlowSeconds = 90;
inline bool isSlowAnswer(int seconds) { return seconds >= kSlowSeconds; }

} // namespace mirevo
