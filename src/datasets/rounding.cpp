// Half away from zero on the decimal value, judged on the exact binary value
// of the double.
#include "datasets/rounding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace tavo {

namespace {

// clang-format off
constexpr double pow10tab[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// clang-format on
constexpr int max_scaled_decimals = 22; // 10^22 is the largest exact power

__extension__ typedef unsigned __int128 u128;

// 10^d as a 128-bit integer, d = 0 .. 22.
constexpr u128 pow10_exact(int d) {
    u128 p = 1;
    for (int i = 0; i < d; ++i)
        p *= 10;
    return p;
}
// clang-format off
constexpr u128 pow10int[] = {
    pow10_exact(0),  pow10_exact(1),  pow10_exact(2),  pow10_exact(3),  pow10_exact(4),  pow10_exact(5),
    pow10_exact(6),  pow10_exact(7),  pow10_exact(8),  pow10_exact(9),  pow10_exact(10), pow10_exact(11),
    pow10_exact(12), pow10_exact(13), pow10_exact(14), pow10_exact(15), pow10_exact(16), pow10_exact(17),
    pow10_exact(18), pow10_exact(19), pow10_exact(20), pow10_exact(21), pow10_exact(22)};
// clang-format on

// 5^d, d = 0 .. 4.
constexpr std::uint64_t pow5[] = {1, 5, 25, 125, 625};

// How many units of its last binary place a figure may lie off a half of
// the last kept place and still count as that half: a product of three
// typed figures is off by at most about five half-units (each figure held
// to half a unit, each multiplication adding half a unit), and in practice
// by one or two.
constexpr int half_units = 4;
// Scaled values from here on are rounded on their decimal text: the four
// units would reach a sixty-fourth of the last kept place.
constexpr unsigned long long scaled_limit = 1ULL << 44;

// Shortest round-trip digits of |v| (no leading zeros) and the number of
// digits before the decimal point (may be 0 or negative).
void shortest_digits(double v, std::string& digits, int& point) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const std::string s(buf, res.ptr); // "d.ddde+XX" or "de+XX"
    const auto epos = s.find('e');
    digits.clear();
    for (std::size_t i = 0; i < epos; ++i)
        if (s[i] != '.')
            digits += s[i];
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
    if (static_cast<int>(kept.size()) < len)
        kept.insert(0, static_cast<std::size_t>(len) - kept.size(), '0');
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

// scaled_units for the figures that take more than 64 bits, on the binary
// value |v| = sig x 2^-s with s > 0.
[[gnu::noinline]] long long scaled_units_wide(std::uint64_t sig, int s, int decimals) {
    // Below 2^-75 and scaled by at most 10^22 the value stays below a
    // quarter of the last kept place, far from its half.
    if (s >= 128)
        return 0;
    const u128 scaled = static_cast<u128>(sig) * pow10int[decimals];
    const u128 whole = scaled >> s;
    if (whole >= scaled_limit)
        return -1;
    const u128 rem = scaled & ((u128{1} << s) - 1);
    const u128 half = u128{1} << (s - 1);
    const bool up = rem + half_units * pow10int[decimals] >= half;
    return static_cast<long long>(whole) + (up ? 1 : 0);
}

// The rounded magnitude of |v| in units of 10^-decimals, or -1 when the
// value is too large to scale (then round_text applies). `v` is finite.
//
// Exact integer arithmetic on the binary value: |v| = sig x 2^-s, so the
// scaled value is sig x 10^decimals / 2^s, whose whole part and remainder
// are a shift and a mask. The value rounds away from zero when the
// remainder reaches the half less half_units units of the last binary
// place of v, which at this scale are half_units x 10^decimals.
inline long long scaled_units(double v, int decimals) {
    if (decimals > max_scaled_decimals)
        return -1;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(std::uint64_t{1} << 63); // the magnitude
    if (bits == 0)
        return 0;
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t sig = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0)
        sig |= std::uint64_t{1} << 52;
    const int s = 1075 - (biased != 0 ? biased : 1); // |v| = sig x 2^-s
    // The usual figure (money to the cent, a quantity to four decimals,
    // from about 2^-11 up) needs no more than 64 bits: with 10^d = 5^d x 2^d
    // the scaled value is sig x 5^d / 2^(s - d), below 2^63 for d up to 4,
    // and the half units of the last binary place are half_units x 5^d.
    const int t = s - decimals;
    if (decimals <= 4 && t >= 1 && t < 64) {
        const std::uint64_t scaled = sig * pow5[decimals];
        const std::uint64_t whole = scaled >> t;
        if (whole >= scaled_limit)
            return -1;
        const std::uint64_t rem = scaled & ((std::uint64_t{1} << t) - 1);
        const std::uint64_t half = std::uint64_t{1} << (t - 1);
        return static_cast<long long>(whole) + (rem + half_units * pow5[decimals] >= half ? 1 : 0);
    }
    // At or above 2^52 a double is a whole number, and scaled it lies far
    // beyond the limit.
    if (s <= 0)
        return -1;
    return scaled_units_wide(sig, s, decimals);
}

} // namespace

bool DecimalDigits::zero() const { return whole.empty() && frac.find_first_not_of('0') == std::string::npos; }

std::string DecimalDigits::text() const {
    std::string s = negative ? "-" : "";
    s += whole.empty() ? std::string("0") : whole;
    if (!frac.empty())
        s += "." + frac;
    return s;
}

DecimalDigits round_digits(double v, int decimals) {
    DecimalDigits r;
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(v)) {
        r.frac.assign(static_cast<std::size_t>(decimals), '0');
        return r;
    }
    const long long n = scaled_units(v, decimals);
    if (n < 0) {
        round_text(v, decimals, r);
    } else {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(n));
        const std::string digits(buf, res.ptr);
        split(digits, static_cast<int>(digits.size()) - decimals, decimals, r);
    }
    r.negative = v < 0 && !r.zero();
    return r;
}

long long round_units(double v, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(v))
        return -1;
    // At most 2^44, or -1.
    return scaled_units(v, decimals);
}

int round_digits_to(double v, int decimals, char* buf, int cap, int& wholeLen, bool& negative) {
    const long long n = round_units(v, decimals);
    if (n < 0)
        return -1;
    if (decimals < 0)
        decimals = 0;
    // The digits of n, as round_digits splits them: the last `decimals` (as
    // zeros where n has fewer) are the fraction, the others the integer
    // part, which for n below 10^decimals is empty. n is at most 2^44, so
    // 14 places hold its digits; zero has none.
    const auto u = static_cast<unsigned long long>(n);
    char digits[24];
    const int count = u == 0
                          ? 0
                          : static_cast<int>(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    const int whole = std::max(count - decimals, 0);
    const int len = whole + decimals;
    if (len > cap)
        return -1;
    const int zeros = len - count; // leading zeros of a fraction longer than n
    std::memset(buf, '0', static_cast<std::size_t>(zeros));
    std::memcpy(buf + zeros, digits, static_cast<std::size_t>(count));
    wholeLen = whole;
    negative = v < 0 && n != 0;
    return len;
}

double round_half_away(double v, int decimals) {
    if (!std::isfinite(v))
        return v;
    if (decimals < 0)
        decimals = 0;
    const long long n = scaled_units(v, decimals);
    if (n == 0)
        return 0.0;
    // n is exact in a double and 10^decimals too, so the quotient is the
    // double nearest to the rounded value.
    if (n > 0)
        return std::copysign(static_cast<double>(n) / pow10tab[decimals], v);
    const std::string s = round_digits(v, decimals).text();
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

} // namespace tavo
