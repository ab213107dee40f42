// What a field takes as the user types it: dates as mm/dd/yy, numbers for
// N and F fields within the field's width and decimals, and numbers for
// the character fields the program reads as numbers. The windows check
// typed text with these before they write it, so a value that does not fit
// is refused as a whole with a message that says what the field takes.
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

// What a box over a field takes from the user (schema.h's field_use tells
// it for the tables of the data sets).
enum class FieldUse {
    Text,        // any text up to the field's width
    Number,      // a number: in an N or F field within its width and
                 // decimals, in a character field a number whose text fits
                 // the field's width
    WholeNumber, // digits only, at most as many as the field is wide (a
                 // record number, a budget key, an order number)
    Date,        // a date typed as mm/dd/yy
};

// How a typed text fits a field used as a number.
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

// Whether a whole typed text fits field `f` used as `use` (Number or
// WholeNumber; a character field used as Number takes any number whose
// text, without the blanks around it, fits the field's width).
TypedNumber check_number(const FieldDef& f, std::string_view text, FieldUse use = FieldUse::Number);

// Whether a text typed so far can still become a number the field holds:
// only a sign, digits and one point, no more decimals than the field keeps
// and no more digits before the point than the largest number has. The
// windows tell, while the user types, when a text breaks this; they never
// drop a keystroke, so a value is judged whole when the box is left.
bool number_prefix_fits(const FieldDef& f, std::string_view text, FieldUse use = FieldUse::Number);
// Why a text typed so far cannot become such a number (Fits when it can).
TypedNumber number_prefix_problem(const FieldDef& f, std::string_view text, FieldUse use = FieldUse::Number);

// What a field used as a number takes, in the words after its caption:
// "a whole number up to 999", "a number up to 9999.9 with at most 1
// decimal", "a number of at most 10 characters", "a whole number up to
// 9999". `below` adds the smallest number ("a whole number from -99 to
// 999"), for a text that is too small.
std::string number_takes(const FieldDef& f, FieldUse use = FieldUse::Number, bool below = false);

// The sentence for a text that does not fit: the caption, "takes" and what
// the field takes, the same whatever is wrong with the text ("Efficiency
// takes a whole number up to 999" for 85.5, 1000 and x alike). Empty for
// TypedNumber::Fits.
std::string number_message(const std::string& caption, const FieldDef& f, TypedNumber why,
                           FieldUse use = FieldUse::Number);

// The message for a typed text that field `f` of `t` cannot take, "" when it
// can: the caption and what the field takes on the first line, the table and
// field on the second.
//   "Speed takes a number up to 9999.9 with at most 1 decimal.\n(t.dbf, field SPEED, numeric 6,1)"
//   "Quantity Sold takes a number of at most 10 characters.\n(cbud.dbf, field BDPDQUAN, character 10)"
std::string number_problem(const Table& t, const FieldDef& f, const std::string& caption,
                           std::string_view text, FieldUse use = FieldUse::Number);
//   "Planted takes a date typed as mm/dd/yy.\n(t.dbf, field PLANTED)"
std::string date_problem(const Table& t, const FieldDef& f, const std::string& caption,
                         std::string_view text);
// A character the table's code page lacks:
//   "Name: The character "Ł" cannot be stored in this data set.\n(t.dbf, field NAME, code page cp1252)"
std::string text_problem(const Table& t, const FieldDef& f, const std::string& caption,
                         std::string_view text);

// The one check of what the user typed into field `f` of `t`, by its use
// (field_use of schema.h, or a grid column's own: digits only): a number,
// a whole number, a date or a text the code page holds. "" when it can be
// stored.
std::string typed_problem(const Table& t, const FieldDef& f, FieldUse use, const std::string& caption,
                          std::string_view text);
// The text that is stored for a typed text that fits: a number in a
// character field without the blanks around it, anything else as typed.
std::string typed_text(FieldUse use, const FieldDef& f, std::string_view text);

} // namespace tavo
