// The one rounding rule of the program: to a number of decimals, halves
// away from zero, judged on the decimal value that the figure stands for.
//
// A double holds a typed decimal figure to within half a unit of its last
// binary place (2.675 is held as 2.67499999999999982236431605997495353221893310546875),
// and a figure computed from typed ones a few units off (0.75 x 0.74 is
// held as 0.5549999999999999, 0.30 x 0.75 as 0.22499999999999998). Within
// those few units a double cannot tell a figure from the half it stands
// for; beyond them it can, at any size. So the rule judges the exact binary
// value of the double, in integer arithmetic, and takes a value that lies
// within four units of its last binary place of a half of the last kept
// place as that half, which goes away from zero: 2.675 -> 2.68,
// 0.555 -> 0.56, -6.5 -> -7 (no decimals), 21598681.499999996 -> 21598682.
// Every other value goes to the nearer neighbour, however large it is:
// 0.5549999 -> 0.55, 27989405.494992018 -> 27989405.49,
// 1234567890.499 -> 1234567890. The four units are far below any digit a
// user can type: at 10^11 they are six thousandths of a cent.
//
// Figures too large to scale (from 2^44 units of the last kept place on,
// where four units of the double would reach a sixty-fourth of that place)
// are rounded on their shortest decimal text instead, which is the value
// they were typed as.
//
// The money rounding of the generator (money.h), the pictures of every
// report (picture.h) and the numeric writers of the table store (numtext.h)
// all round through this rule, so one amount reads the same everywhere. A
// sum of many money amounts drifts in a double with every addition, so the
// generator holds a calculation's totals at their exact cents and adds the
// whole-farm totals in exact cents (money.h): the rule sees sums as exact
// as a single amount.
//
//   round_half_away(0.465, 2)   == 0.47
//   round_half_away(-195.605, 2) == -195.61
//   round_digits(0.52575, 4).text() == "0.5258"
#pragma once

#include <string>

namespace tavo {

// A value rounded by the rule, as decimal digits.
struct DecimalDigits {
    bool negative = false; // true only when the rounded value is not zero
    std::string whole;     // integer digits without leading zeros; "" for 0
    std::string frac;      // exactly as many digits as decimals asked for
    bool zero() const;
    // "-12.35", "0.50", "7": the digits with a leading "0" for an empty
    // integer part, the sign when negative, the point only with decimals.
    std::string text() const;
};

// `v` rounded to `decimals` places (0 or more) by the rule. `v` must be
// finite; a NaN or an infinity gives zero digits.
DecimalDigits round_digits(double v, int decimals);

// round_digits without allocating, for printers that round many figures:
// writes the integer digits (no leading zeros, none for 0) and then exactly
// `decimals` fraction digits into `buf`, sets `wholeLen` and `negative` as
// round_digits would, and returns the number of digits written. Returns -1,
// writing nothing, when the value is not finite, too large to scale or
// needs more than `cap` characters; round_digits then gives the digits.
int round_digits_to(double v, int decimals, char* buf, int cap, int& wholeLen, bool& negative);

// The magnitude of `v` rounded by the rule, in units of its last kept place
// (round_units(-2.675, 2) == 268): the digits round_digits_to writes, as
// one number (at most 2^44), for a printer that lays them out itself. -1
// when the value is not finite or too large to scale; round_digits then
// gives the digits.
long long round_units(double v, int decimals);

// The double nearest to the rounded value. A value that rounds to zero
// gives +0.0 (never -0.0). NaN and infinities come back unchanged.
double round_half_away(double v, int decimals);

} // namespace tavo
