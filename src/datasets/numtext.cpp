// Numeric text, record-number references and the budget key.
#include "datasets/numtext.h"

#include "datasets/rounding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavo {

double numval(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    // A lone sign, a lone point or blank text ends here, so `num` below is never empty.
    if (!digits)
        return 0.0;
    // The leading number alone goes to strtod, so "1e5" reads 1 as the
    // old readers did and no locale decimal point is involved.
    std::string num(text.substr(start, i - start));
    // "12." is handed on as "12".
    if (num.back() == '.')
        num.pop_back();
    const double v = std::strtod(num.c_str(), nullptr);
    // A run of digits too long for a double comes back from strtod as infinity and reads as 0.
    return std::isfinite(v) ? v : 0.0;
}

std::optional<std::string> fixedtext(double value, int decimals) {
    if (!std::isfinite(value))
        return std::nullopt;
    return round_digits(value, decimals).text();
}

std::optional<std::string> numtext(double value, int decimals, int width) {
    if (!std::isfinite(value) || width <= 0)
        return std::nullopt;
    std::string s;
    if (decimals < 0) {
        // Ten decimals guarantee a point, which stops the zero trimming: 100 becomes
        // "100.0000000000", then "100." and "100", keeping its integer zeros.
        s = *fixedtext(value, 10);
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        if (s == "-0")
            s = "0";
    } else {
        s = *fixedtext(value, decimals);
    }
    if (static_cast<int>(s.size()) <= width)
        return s;
    const size_t point = s.find('.');
    const size_t intlen = point == std::string::npos ? s.size() : point;
    if (static_cast<int>(intlen) > width)
        return std::nullopt; // never cut integer digits
    // The cut drops digits without rounding again: "0.6667" in width 4 gives "0.66", and "12.5" in
    // width 3 gives "12." and then "12".
    s.resize(static_cast<size_t>(width));
    if (s.back() == '.')
        s.pop_back();
    // Cutting can leave a negative number with zeros only: "-0.04" in width 4 becomes "-0.0",
    // which is stored as "0.0".
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string reftext(int recno) {
    if (recno <= 0)
        return {};
    return std::to_string(recno);
}

int refnum(std::string_view text, int targetCount) {
    const double v = numval(text);
    // The range is tested as a double, because converting a value too large for int is undefined.
    // The bound is targetCount + 1 since fractions are dropped: with 5 records "5.9" names record
    // 5 and "6" names none.
    if (!(v >= 1.0) || v >= static_cast<double>(targetCount) + 1.0)
        return 0;
    const int n = static_cast<int>(v);
    return (n >= 1 && n <= targetCount) ? n : 0;
}

std::optional<std::string> budkey(int number) {
    if (number < 1 || number > 9999)
        return std::nullopt;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%4d", number);
    return std::string(buf);
}

// A fraction is dropped, not rounded, so "7.9" gives the key of 7 and "9999.5" that of 9999.
std::optional<std::string> budkey(std::string_view text) {
    const double v = numval(text);
    if (!(v >= 1.0) || v >= 10000.0)
        return std::nullopt;
    return budkey(static_cast<int>(v));
}

// numval skips the key's leading blanks, so "   7" gives 7. Valid numbers start at 1, which leaves
// 0 free to mean none.
int budnumber(std::string_view key) {
    const double v = numval(key);
    if (!(v >= 1.0) || v >= 10000.0)
        return 0;
    return static_cast<int>(v);
}

} // namespace tavo
