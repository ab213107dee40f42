// What a field takes as the user types it: dates as mm/dd/yy, and numbers
// for N and F fields within the field's width and decimals. The windows
// check typed text with these before they write it, so a value that does
// not fit is refused with a message that says what the field takes.
#pragma once

#include "datasets/dbf.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavo {

// A date as the user types it: month/day/year ("03/01/24", "3/1/24", a
// four-digit year also). A blank text, or one of blanks and slashes only, is
// the empty date. A two-digit year below 50 lies in the 2000s, any other in
// the 1900s. nullopt when the text is not a calendar date.
std::optional<Date> parse_mdy(std::string_view text);

// A date as the windows show it: "03/01/24", blank when the date is empty.
std::string show_mdy(const Date& d);

// How a typed text fits an N or F field.
enum class TypedNumber {
    Fits,            // blank, or a number the field holds as typed
    NotANumber,      // anything but an optional sign, digits and one point
    TooManyDecimals, // more decimals than the field keeps
    TooLarge,        // above the largest number the field holds
    TooSmall,        // below the smallest
};

// The largest and the smallest number an N or F field holds, as text
// ("9999.9" and "-999.9" for a field 6 wide with 1 decimal; a field of one
// character holds no negative number: "0").
std::string largest_number(const FieldDef& f);
std::string smallest_number(const FieldDef& f);

TypedNumber check_number(const FieldDef& f, std::string_view text);

// Whether a text typed so far can still become a number the field holds:
// only a sign, digits and one point, no more decimals than the field keeps
// and no more digits before the point than the largest number has. The
// windows refuse any keystroke that breaks this.
bool number_prefix_fits(const FieldDef& f, std::string_view text);
// Why a text typed so far cannot become such a number (Fits when it can).
TypedNumber number_prefix_problem(const FieldDef& f, std::string_view text);

// What the field takes, for a text that does not fit: "Speed takes at most
// 9999.9", "Speed takes numbers only", "Speed takes at most 1 decimal".
// Empty for TypedNumber::Fits.
std::string number_message(const std::string& caption, const FieldDef& f, TypedNumber why);

} // namespace tavo
