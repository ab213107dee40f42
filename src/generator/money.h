// Money amounts of the generator: rounded to the cent, halves away from
// zero, judged on the decimal value that the figure stands for, so
// 1.005 -> 1.01, -2.675 -> -2.68, 0.125 -> 0.13 even though 1.005 and 2.675
// are held a little below their decimal value, and a computed half such as
// 0.30 an hour x 0.75 hours (held as 0.22499999999999998) -> 0.23, while
// 27,989,405.494992018 -> 27,989,405.49. This is the rule of rounding.h,
// which the report pictures and the table store share.
//
// Round only where a line amount is computed; totals add rounded line
// amounts and are not rounded again; hours and quantities are never rounded.
//
// A rounded amount is held as the double nearest to its exact cents. A sum
// of such doubles drifts from the exact sum by a little with every addition,
// and a farm total of many budgets can drift off the half dollar it stands
// for. A calculation's totals are therefore put back on their exact cents
// when it is complete (in_cents), and the totals that the whole-farm tables
// print in whole dollars are added in exact cents (add_money, sub_money),
// as are the returns the tables take of them: the cents of each
// amount are recovered as a whole number, which is exact while its drift
// stays below half a cent, the cents are added as integers, and the result
// is again the double nearest to the exact sum, so the rule sees the sum
// as exactly as one amount. Nothing is rounded by this: the exact sum of
// amounts in cents is itself in cents.
#pragma once

namespace tavo {

// To the cent, halves away from zero, on the decimal value. NaN and
// infinities come back unchanged.
double money(double v);

// To `decimals` places (0 .. 8), by the same rule. money(v) == roundto(v, 2).
double roundto(double v, int decimals);

// The whole number of cents nearest to a money amount (an amount rounded to
// the cent, or a sum or difference of such amounts). `amount` must be
// finite and below money_limit in magnitude.
long long cents_of(double amount);
// The double nearest to `cents` / 100.
double of_cents(long long cents);

// The double nearest to the exact cents of a money amount (a sum of rounded
// amounts that has drifted by a sliver of a cent comes back to its cents).
// Amounts that are not finite or reach money_limit come back unchanged.
double in_cents(double amount);
// a + b and a - b of two money amounts, exact in cents (see above). Amounts
// that are not finite or reach money_limit are added as they are.
double add_money(double a, double b);
double sub_money(double a, double b);
// Up to here the cents of two amounts and of their sum are exact in a
// double (below 2^53).
inline constexpr double money_limit = 4.0e13;

} // namespace tavo
