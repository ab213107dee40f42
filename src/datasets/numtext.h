// Conventions shared by every table of both data sets: numbers held as text,
// record-number references between tables, and the budget key.
#pragma once

#include "core/text.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// Value of a numeric text field: the leading number after leading blanks;
// blank or non-numeric text is 0 ("  12.5ab" 12.5, "1,200" 1, "abc" 0,
// "-.5" -0.5).
double numval(std::string_view text);

// A number with exactly `decimals` decimals, no leading blanks, rounded half
// away from zero on its decimal value (rounding.h: 2.675 and 0.125 round up,
// as they read, and so does a computed half such as 0.75 x 0.74). nullopt
// for a value that is not finite.
std::optional<std::string> fixedtext(double value, int decimals);

// Numeric text as the program writes a computed value: fixed decimals
// (fixedtext), no leading blanks, then cut only in the decimals to fit
// `width` (a reciprocal in an eight-character field keeps its first eight
// characters). decimals < 0: as few as the value needs, up to ten. Returns
// nullopt when even the integer part does not fit (the caller reports the
// error; the number's size is never changed by cutting).
std::optional<std::string> numtext(double value, int decimals, int width);

// A record-number reference as stored: digits, left-justified ("12").
// Returns "" for n <= 0.
std::string reftext(int recno);

// The record number a reference names, or 0 (none) when it is blank, reads
// as 0 or less, or lies past `targetCount`.
int refnum(std::string_view text, int targetCount);

// Budget key: the number right-justified in four characters ("   7").
// Returns nullopt for numbers outside 1..9999.
std::optional<std::string> budkey(int number);
// The key for a text holding a number ("7", "07", " 7" -> "   7"); nullopt
// when the number read is outside 1..9999.
std::optional<std::string> budkey(std::string_view text);
// The budget number a stored key holds (its numeric value), 0 when none.
int budnumber(std::string_view key);

} // namespace tavo
