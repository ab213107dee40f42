// Half away from zero on the decimal value, with a tolerance for the binary
// error of computed figures.
#include "datasets/rounding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tavo {

namespace {

constexpr double pow10tab[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int max_scaled_decimals = 22; // 10^22 is the largest exact power

// How near to a half, relative to the scaled value, a value must lie to
// count as the half: computed figures sit a few units of the 16th digit
// off their decimal value; 1e-12 absorbs that with room to spare and lies
// far below any figure typed with the program's field widths.
constexpr double half_tolerance = 1e-12;
// The tolerance never exceeds this part of the last kept place.
constexpr double max_tolerance = 1e-3;
// Scaled values from here on are rounded on their decimal text: the double
// then has too few bits below the last kept place for the tolerance.
constexpr double scaled_limit = 1099511627776.0; // 2^40

// Shortest round-trip digits of |v| (no leading zeros) and the number of
// digits before the decimal point (may be 0 or negative).
void shortest_digits(double v, std::string& digits, int& point) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string s(buf, res.ptr); // "d.ddde+XX" or "de+XX"
    const auto epos = s.find('e');
    digits.clear();
    for (std::size_t i = 0; i < epos; ++i)
        if (s[i] != '.') digits += s[i];
    point = std::atoi(s.c_str() + epos + 1) + 1;
}

// Splits the digits of a rounded magnitude, `kept` holding the digits from
// 10^(point-1) down to 10^-decimals, into whole and fraction.
void split(std::string kept, int point, int decimals, DecimalDigits& r) {
    const int len = point + decimals;
    if (len <= 0) {
        r.frac.assign(static_cast<std::size_t>(decimals), '0');
        return;
    }
    if (static_cast<int>(kept.size()) < len) kept.insert(0, static_cast<std::size_t>(len) - kept.size(), '0');
    if (point <= 0) {
        r.frac = std::string(static_cast<std::size_t>(-point), '0') + kept;
        r.frac = r.frac.substr(r.frac.size() - static_cast<std::size_t>(decimals));
    } else {
        r.whole = kept.substr(0, static_cast<std::size_t>(point));
        r.frac = kept.substr(static_cast<std::size_t>(point));
    }
    const auto nz = r.whole.find_first_not_of('0');
    r.whole = nz == std::string::npos ? std::string() : r.whole.substr(nz);
}

// Half away from zero on the shortest decimal text of |v|.
void round_text(double v, int decimals, DecimalDigits& r) {
    std::string digits;
    int point = 0;
    shortest_digits(v, digits, point);
    if (digits.find_first_not_of('0') == std::string::npos) {
        r.frac.assign(static_cast<std::size_t>(decimals), '0');
        return;
    }
    const int keep = point + decimals; // digits of `digits` that survive
    std::string kept;
    if (keep < 0) {
        // Below half of the last kept place: rounds to zero.
    } else if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        if (digits[static_cast<std::size_t>(keep)] >= '5') {
            int i = keep - 1;
            for (; i >= 0; --i) {
                char& c = kept[static_cast<std::size_t>(i)];
                if (c == '9') {
                    c = '0';
                } else {
                    ++c;
                    break;
                }
            }
            if (i < 0) {
                kept.insert(kept.begin(), '1');
                ++point;
            }
        }
    }
    split(kept, point, decimals, r);
}

// The rounded magnitude of |v| in units of 10^-decimals, or -1 when the
// value is too large to scale (then round_text applies).
double scaled_units(double v, int decimals) {
    if (decimals > max_scaled_decimals) return -1;
    const double y = std::fabs(v) * pow10tab[decimals];
    if (!(y < scaled_limit)) return -1;
    // y is finite and in [0, 2^40) here, so the whole-number cast is its
    // floor and std::min/std::max need no care for NaN (they spare the
    // library calls of std::floor, std::fmin and std::fmax on every figure).
    const double t = static_cast<double>(static_cast<unsigned long long>(y));
    const double tol = std::min(half_tolerance * std::max(1.0, y), max_tolerance);
    return y - t >= 0.5 - tol ? t + 1 : t;
}

} // namespace

bool DecimalDigits::zero() const {
    return whole.empty() && frac.find_first_not_of('0') == std::string::npos;
}

std::string DecimalDigits::text() const {
    std::string s = negative ? "-" : "";
    s += whole.empty() ? std::string("0") : whole;
    if (!frac.empty()) s += "." + frac;
    return s;
}

DecimalDigits round_digits(double v, int decimals) {
    DecimalDigits r;
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(v)) {
        r.frac.assign(static_cast<std::size_t>(decimals), '0');
        return r;
    }
    const double n = scaled_units(v, decimals);
    if (n < 0) {
        round_text(v, decimals, r);
    } else {
        // n is a whole number below 2^41, so its digits are exact.
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(n));
        const std::string digits(buf, res.ptr);
        split(digits, static_cast<int>(digits.size()) - decimals, decimals, r);
    }
    r.negative = v < 0 && !r.zero();
    return r;
}

long long round_units(double v, int decimals) {
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(v)) return -1;
    // A whole number below 2^41, or -1.
    return static_cast<long long>(scaled_units(v, decimals));
}

int round_digits_to(double v, int decimals, char* buf, int cap, int& wholeLen, bool& negative) {
    const long long n = round_units(v, decimals);
    if (n < 0) return -1;
    if (decimals < 0) decimals = 0;
    // The digits of n, as round_digits splits them: the last `decimals` (as
    // zeros where n has fewer) are the fraction, the others the integer
    // part, which for n below 10^decimals is empty. n is below 2^41, so 13
    // places hold its digits; zero has none.
    const auto u = static_cast<unsigned long long>(n);
    char digits[24];
    const int count = u == 0 ? 0 : static_cast<int>(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    const int whole = std::max(count - decimals, 0);
    const int len = whole + decimals;
    if (len > cap) return -1;
    const int zeros = len - count; // leading zeros of a fraction longer than n
    std::memset(buf, '0', static_cast<std::size_t>(zeros));
    std::memcpy(buf + zeros, digits, static_cast<std::size_t>(count));
    wholeLen = whole;
    negative = v < 0 && n != 0;
    return len;
}

double round_half_away(double v, int decimals) {
    if (!std::isfinite(v)) return v;
    if (decimals < 0) decimals = 0;
    const double n = scaled_units(v, decimals);
    if (n == 0) return 0.0;
    if (n > 0) return std::copysign(n / pow10tab[decimals], v);
    const std::string s = round_digits(v, decimals).text();
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

} // namespace tavo
