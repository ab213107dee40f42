// Money amounts of the generator: rounded to the cent, halves away from
// zero, judged on the decimal value that the figure stands for, so
// 1.005 -> 1.01, -2.675 -> -2.68, 0.125 -> 0.13 even though 1.005 and 2.675
// are held a little below their decimal value, and a computed half such as
// 0.30 an hour x 0.75 hours (held as 0.22499999999999998) -> 0.23. A value
// within a relative 1e-12 of a half counts as the half. This is the rule of
// rounding.h, which the report pictures and the table store share.
//
// Round only where a line amount is computed; totals add rounded line
// amounts and are not rounded again; hours and quantities are never rounded.
#pragma once

namespace tavo {

// To the cent, halves away from zero, on the decimal value. NaN and
// infinities come back unchanged.
double money(double v);

// To `decimals` places (0 .. 8), by the same rule. money(v) == roundto(v, 2).
double roundto(double v, int decimals);

} // namespace tavo
