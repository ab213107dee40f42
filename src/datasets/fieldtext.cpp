/*
 * Parses typed dates and judges typed numbers against a field's width and decimals. The number
 * checks share one scan, split, which counts the digits on either side of the point. check_number
 * then judges a finished entry by the text it would be stored as, while number_prefix_problem
 * judges an unfinished one by its counts alone. Either verdict can go to number_message, which
 * quotes the limits that largest_number and smallest_number derive from the same field.
 */
#include "datasets/fieldtext.h"

#include "datasets/numtext.h"

namespace tavo {

std::optional<Date> parse_mdy(std::string_view text) {
    std::string t = trim(text);
    if (t.find_first_not_of(" /") == std::string::npos)
        return Date{};
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int k = 0;
    // Spaces are skipped wherever they stand, so "3/ 1/24" reads like "3/1/24".
    for (char c : t) {
        if (c == '/') {
            if (++k > 2)
                return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // At most four digits a part keeps each value at 9999 or below, so the sum cannot
            // overflow.
            if (++digits[k] > 4)
                return std::nullopt;
            parts[k] = parts[k] * 10 + (c - '0');
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    if (k != 2 || !digits[0] || !digits[1] || !digits[2] || digits[0] > 2 || digits[1] > 2 ||
        digits[2] == 3)
        return std::nullopt;
    int m = parts[0], d = parts[1], y = parts[2];
    // The count of typed digits decides, not the value: "24" becomes 2024 and "75" becomes 1975,
    // but "0024" stays year 24.
    if (digits[2] <= 2)
        y += y < 50 ? 2000 : 1900;
    static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be in range before it indexes mdays.
    if (m < 1 || m > 12 || y < 1)
        return std::nullopt;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int dim = mdays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d < 1 || d > dim)
        return std::nullopt;
    return Date{y, m, d};
}

std::string show_mdy(const Date& d) { return d.empty() ? std::string() : d.mdy(); }

namespace {

// Digits before the point of the largest number the field holds.
int integerDigits(const FieldDef& f) {
    // The point takes a character only when there are decimals: width 6 with 1 decimal leaves 4.
    int n = f.width - f.decimals - (f.decimals > 0 ? 1 : 0);
    return n > 0 ? n : 0;
}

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

// Also succeeds for "", "-" and ".", with no digits counted, because a half-typed number can look
// like that; check_number tests for a digit itself.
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
                // For "1.50" decDigits ends at 2 but lastNonZero at 1.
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
    // number_prefix_problem compares with this exact "0" to refuse a minus sign.
    if (n < 1)
        return "0";
    std::string s = "-" + nines(n);
    if (f.decimals > 0)
        s += "." + nines(f.decimals);
    return s;
}

TypedNumber check_number(const FieldDef& f, std::string_view text) {
    const std::string t = trim(text);
    if (t.empty())
        return TypedNumber::Fits;
    Parts p;
    if (!split(t, p) || p.intDigits + p.decDigits == 0)
        return TypedNumber::NotANumber;
    // This comes before fixedtext, which would otherwise round the extra decimals away unnoticed.
    if (p.significantDecimals > f.decimals)
        return TypedNumber::TooManyDecimals;
    const double v = numval(t);
    const auto stored = fixedtext(v, f.decimals);
    // In a field 6 wide with 1 decimal, "99999" becomes "99999.0", 7 characters, and is too large.
    if (stored && static_cast<int>(stored->size()) <= f.width)
        return TypedNumber::Fits;
    return v < 0 ? TypedNumber::TooSmall : TypedNumber::TooLarge;
}

TypedNumber number_prefix_problem(const FieldDef& f, std::string_view text) {
    Parts p;
    if (!split(text, p))
        return TypedNumber::NotANumber;
    if (p.negative && smallest_number(f) == "0")
        return TypedNumber::TooSmall;
    if (p.point && f.decimals == 0)
        return TypedNumber::TooManyDecimals;
    // Trailing zeros count here, unlike in check_number: "1.50" is refused for 1 decimal while
    // typing.
    if (p.decDigits > f.decimals)
        return TypedNumber::TooManyDecimals;
    // The minus sign costs one integer digit; the length test also catches a plus sign that pushes
    // the text past the width.
    if (p.intDigits > integerDigits(f) - (p.negative ? 1 : 0) || static_cast<int>(text.size()) > f.width)
        return p.negative ? TypedNumber::TooSmall : TypedNumber::TooLarge;
    return TypedNumber::Fits;
}

bool number_prefix_fits(const FieldDef& f, std::string_view text) {
    return number_prefix_problem(f, text) == TypedNumber::Fits;
}

std::string number_message(const std::string& caption, const FieldDef& f, TypedNumber why) {
    switch (why) {
    case TypedNumber::Fits:
        return {};
    case TypedNumber::NotANumber:
        return caption + " takes numbers only";
    case TypedNumber::TooManyDecimals:
        if (f.decimals == 0)
            return caption + " takes whole numbers only";
        return caption + " takes at most " + std::to_string(f.decimals) +
               (f.decimals == 1 ? " decimal" : " decimals");
    case TypedNumber::TooLarge:
        return caption + " takes at most " + largest_number(f);
    case TypedNumber::TooSmall:
        return caption + " takes at least " + smallest_number(f);
    }
    return {};
}

} // namespace tavo
