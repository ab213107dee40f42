/*
 * Parses and checks text typed for a table field, and builds the message shown when it is refused.
 * typed_problem picks a number, date or text check by FieldUse; each returns an empty string when
 * the text is accepted, and otherwise a sentence built from the caption plus a second line naming
 * the table and field. Finished numbers go through check_number, while number_prefix_problem
 * judges text still being typed and so accepts beginnings such as "-". Both take their digit
 * limits from integerDigits, which also feeds the ranges quoted in messages. No state is kept
 * between calls.
 */
#include "datasets/fieldtext.h"

#include "datasets/numtext.h"

#include <algorithm>

namespace tavo {

std::optional<Date> parse_mdy(std::string_view text) {
    std::string t = trim(text);
    // Blank text and a bare "//" give an engaged optional holding the empty date, so callers
    // testing the optional accept them as valid.
    if (t.find_first_not_of(" /") == std::string::npos)
        return Date{};
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    for (char c : t) {
        if (c == '/') {
            if (++k > 2)
                return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // Four digits per part is the cap, which also keeps the accumulated int far from
            // overflow.
            if (++digits[k] > 4)
                return std::nullopt;
            parts[k] = parts[k] * 10 + (c - '0');
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    // Exactly two slashes and a digit in each part are required. A three-digit year is refused
    // because it is neither a short year nor a full one.
    if (k != 2 || !digits[0] || !digits[1] || !digits[2] || digits[0] > 2 || digits[1] > 2 || digits[2] == 3)
        return std::nullopt;
    int m = parts[0], d = parts[1], y = parts[2];
    // The number of digits typed decides, not the value: "49" becomes 2049 and "50" becomes 1950,
    // but "0049" stays year 49.
    if (digits[2] <= 2)
        y += y < 50 ? 2000 : 1900;
    static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes mdays below. After the century is added, only a
    // typed year "0000" can fail y < 1.
    if (m < 1 || m > 12 || y < 1)
        return std::nullopt;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gains a day in leap years: 2/29/00 is accepted because 2000 divides by 400, while
    // 2/29/1900 is refused.
    int dim = mdays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d < 1 || d > dim)
        return std::nullopt;
    return Date{y, m, d};
}

std::string show_mdy(const Date& d) { return d.empty() ? std::string() : d.mdy(); }

namespace {

// Digits before the point of the largest number the field holds.
int integerDigits(const FieldDef& f) {
    // The point takes one character when there are decimals: width 6 with 1 decimal leaves 6 - 1 -
    // 1 = 4 digits.
    int n = f.width - f.decimals - (f.decimals > 0 ? 1 : 0);
    return n > 0 ? n : 0;
}

// A negative count must be clamped before the cast, or it would turn into a huge size.
std::string nines(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), '9'); }

// Sign, integer digits and decimal digits of a text of a sign, digits and
// at most one point; false for anything else.
struct Parts {
    bool negative = false;
    bool point = false;
    int intDigits = 0;
    int decDigits = 0;
    int significantDecimals = 0; // without trailing zeros
};

// Fills p, which must arrive freshly initialised because the counters are added to. Empty text, a
// lone sign and a lone point all succeed with zero digits, so a caller needing a real number must
// check the digit counts itself.
bool split(std::string_view t, Parts& p) {
    size_t i = 0;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        p.negative = t[0] == '-';
        i = 1;
    }
    int lastNonZero = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == '.') {
            if (p.point)
                return false;
            p.point = true;
        } else if (c >= '0' && c <= '9') {
            if (p.point) {
                ++p.decDigits;
                // Remembers the position of the last non-zero decimal: "12.30" gives 1, "1.05"
                // gives 2.
                if (c != '0')
                    lastNonZero = p.decDigits;
            } else {
                ++p.intDigits;
            }
        } else {
            return false;
        }
    }
    p.significantDecimals = lastNonZero;
    return true;
}

} // namespace

std::string largest_number(const FieldDef& f) {
    int n = integerDigits(f);
    std::string s = n > 0 ? nines(n) : "0";
    if (f.decimals > 0)
        s += "." + nines(f.decimals);
    return s;
}

std::string smallest_number(const FieldDef& f) {
    int n = integerDigits(f) - 1; // the sign takes one character
    // With no digit left after the sign, the result is "0", which number_prefix_problem compares
    // against to refuse a minus sign.
    if (n < 1)
        return "0";
    std::string s = "-" + nines(n);
    if (f.decimals > 0)
        s += "." + nines(f.decimals);
    return s;
}

namespace {

bool numberField(const FieldDef& f) { return f.type == 'N' || f.type == 'F'; }

// A whole number typed into a field used as one: digits only.
bool allDigits(std::string_view t) { return t.find_first_not_of("0123456789") == std::string_view::npos; }

// How many digits a whole number may have in a field used as one: as many
// as the field is wide (an N field: as many as its largest number has).
int wholeDigits(const FieldDef& f) { return numberField(f) ? integerDigits(f) : f.width; }

} // namespace

TypedNumber check_number(const FieldDef& f, std::string_view text, FieldUse use) {
    const std::string t = trim(text);
    if (t.empty())
        return TypedNumber::Fits;
    if (use == FieldUse::WholeNumber) {
        // A record number, a key or an order number.
        if (!allDigits(t))
            return TypedNumber::NotANumber;
        // Length is compared, not value, so leading zeros count: "0007" is too large for a limit
        // of three digits.
        return static_cast<int>(t.size()) <= wholeDigits(f) ? TypedNumber::Fits : TypedNumber::TooLarge;
    }
    Parts p;
    // The digit count rejects "-" and ".", which split lets through.
    if (!split(t, p) || p.intDigits + p.decDigits == 0)
        return TypedNumber::NotANumber;
    if (!numberField(f))
        // A number as text: whatever its decimals, the text must fit.
        return static_cast<int>(t.size()) <= f.width ? TypedNumber::Fits : TypedNumber::TooLarge;
    // Tested before formatting to f.decimals, so a surplus non-zero decimal is reported rather
    // than lost in the stored form.
    if (p.significantDecimals > f.decimals)
        return TypedNumber::TooManyDecimals;
    const double v = numval(t);
    const auto stored = fixedtext(v, f.decimals);
    // The formatted text is measured, not the typed one: 1000 needs four characters and fails in a
    // field of width 3. No result from fixedtext also counts as not fitting, and the sign then
    // picks the reason.
    if (stored && static_cast<int>(stored->size()) <= f.width)
        return TypedNumber::Fits;
    return v < 0 ? TypedNumber::TooSmall : TypedNumber::TooLarge;
}

TypedNumber number_prefix_problem(const FieldDef& f, std::string_view text, FieldUse use) {
    Parts p;
    // Unlike check_number, nothing is trimmed here, so a blank anywhere makes the text NotANumber.
    // Empty text passes.
    if (!split(text, p))
        return TypedNumber::NotANumber;
    if (use == FieldUse::WholeNumber) {
        // split has already allowed a sign and a point; this refuses both for whole numbers.
        if (!allDigits(text))
            return TypedNumber::NotANumber;
        return static_cast<int>(text.size()) > wholeDigits(f) ? TypedNumber::TooLarge : TypedNumber::Fits;
    }
    if (!numberField(f))
        return static_cast<int>(text.size()) > f.width ? TypedNumber::TooLarge : TypedNumber::Fits;
    if (p.negative && smallest_number(f) == "0")
        return TypedNumber::TooSmall;
    // Zeros after the last decimal digit change nothing: "2.0" fits a
    // whole-number field, "12.30" one with one decimal.
    if (p.significantDecimals > f.decimals)
        return TypedNumber::TooManyDecimals;
    // A minus sign costs one integer digit: at width 6 with 1 decimal, "1000" passes but "-1000"
    // is TooSmall.
    if (p.intDigits > integerDigits(f) - (p.negative ? 1 : 0))
        return p.negative ? TypedNumber::TooSmall : TypedNumber::TooLarge;
    return TypedNumber::Fits;
}

bool number_prefix_fits(const FieldDef& f, std::string_view text, FieldUse use) {
    return number_prefix_problem(f, text, use) == TypedNumber::Fits;
}

std::string number_takes(const FieldDef& f, FieldUse use, bool below) {
    if (use == FieldUse::WholeNumber)
        return "a whole number up to " + nines(std::max(wholeDigits(f), 1));
    if (!numberField(f))
        return "a number of at most " + std::to_string(f.width) +
               (f.width == 1 ? " character" : " characters");
    const std::string kind = f.decimals == 0 ? "a whole number" : "a number";
    std::string range = below ? " from " + smallest_number(f) + " to " + largest_number(f)
                              : " up to " + largest_number(f);
    if (f.decimals > 0)
        range += " with at most " + std::to_string(f.decimals) + (f.decimals == 1 ? " decimal" : " decimals");
    return kind + range;
}

std::string number_message(const std::string& caption, const FieldDef& f, TypedNumber why, FieldUse use) {
    if (why == TypedNumber::Fits)
        return {};
    return caption + " takes " +
           number_takes(f, use, why == TypedNumber::TooSmall && use == FieldUse::Number);
}

namespace {

// "(t.dbf, field SPEED": the start of the second line of a refusal.
std::string where(const Table& t, const FieldDef& f) {
    // The parenthesis is left open so that each caller can append its own details before closing
    // it.
    return "(" + t.file().filename().string() + ", field " + upper(f.name);
}

} // namespace

std::string number_problem(const Table& t, const FieldDef& f, const std::string& caption,
                           std::string_view text, FieldUse use) {
    const TypedNumber why = check_number(f, text, use);
    if (why == TypedNumber::Fits)
        return {};
    const std::string kind = numberField(f)
                                 ? ", numeric " + std::to_string(f.width) + "," + std::to_string(f.decimals)
                                 : ", character " + std::to_string(f.width);
    return number_message(caption, f, why, use) + ".\n" + where(t, f) + kind + ")";
}

std::string date_problem(const Table& t, const FieldDef& f, const std::string& caption,
                         std::string_view text) {
    // Only the presence of a result matters, so the empty date passes too.
    if (parse_mdy(text))
        return {};
    return caption + " takes a date typed as mm/dd/yy.\n" + where(t, f) + ")";
}

std::string text_problem(const Table& t, const FieldDef& f, const std::string& caption,
                         std::string_view text) {
    const auto ch = t.unstorableChar(text);
    if (!ch)
        return {};
    return caption + ": The character \"" + *ch + "\" cannot be stored in this data set.\n" + where(t, f) +
           ", code page " + t.codePageName() + ")";
}

std::string typed_problem(const Table& t, const FieldDef& f, FieldUse use, const std::string& caption,
                          std::string_view text) {
    switch (use) {
    case FieldUse::Number:
    case FieldUse::WholeNumber: return number_problem(t, f, caption, text, use);
    case FieldUse::Date: return date_problem(t, f, caption, text);
    case FieldUse::Text: break;
    }
    return text_problem(t, f, caption, text);
}

std::string typed_text(FieldUse use, const FieldDef& f, std::string_view text) {
    // check_number measures trimmed text, so the blanks must go here as well: ten digits with a
    // blank on each side pass for width 10 but would be twelve characters untrimmed.
    if ((use == FieldUse::Number || use == FieldUse::WholeNumber) && !numberField(f))
        return trim(text);
    return std::string(text);
}

} // namespace tavo
