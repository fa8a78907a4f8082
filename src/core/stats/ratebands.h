#pragma once

namespace mirevo {

// The three bands a whole-number correct rate falls in. The UI maps a band to its colour; the core only
// says which band a rate is in, so the menu panel, the grids and the charts agree.
enum class RateBand { Low, Middle, Pass };

// Under 60 low, 60 to 69 middle, 70 and over pass (the exam's pass mark).
RateBand rateBand(int wholeRate);

// Three places turn a rate into a whole number, each in its own way; the band limits (59.5 and 69.5)
// come out the same under all three, but the figures shown differ at exact halves.

// The menu panel: correct × 100 ÷ answered, an exact half to the even neighbour (12.5 -> 12, 37.5 -> 38).
int roundHalfToEven(double rate);
// What SQLite's round() gives: an exact half away from zero. The per-category, per-exam and per-day rates
// are rounded by the engine this way.
int roundLikeSqlite(double rate);
// The per-question grid paints by the unrounded rate taken as a whole number (66.67 -> 67, 69.6 -> 70),
// the way the data layer converts a real field to an integer: to the nearest, an exact half to even.
int roundForGrid(double rate);

} // namespace mirevo
