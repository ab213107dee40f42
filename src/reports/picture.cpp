#include "reports/picture.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tavo {

namespace {

// A value rounded to a number of decimals, as decimal digits.
struct Rounded {
    bool neg = false;     // true only when the rounded value is not zero
    std::string whole;    // integer digits without leading zeros; "" for 0
    std::string frac;     // exactly `decimals` digits
    bool zero() const {
        return whole.empty() && frac.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds |v| half away from zero on its shortest round-trip decimal text.
Rounded round_decimal(double v, int decimals) {
    Rounded r;
    if (decimals < 0)
        decimals = 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    // s is "d.ddde+XX" or "de+XX".
    auto epos = s.find('e');
    std::string mant = s.substr(0, epos);
    int exp = std::atoi(s.c_str() + epos + 1);
    std::string digits;
    for (char c : mant)
        if (c != '.')
            digits += c;
    int point = exp + 1; // digits before the decimal point
    if (digits.find_first_not_of('0') == std::string::npos) {
        r.frac.assign(decimals, '0');
        return r;
    }
    int keep = point + decimals; // digits of `digits` that survive
    std::string kept;
    if (keep < 0) {
        kept.clear();
    } else if (keep >= static_cast<int>(digits.size())) {
        kept = digits + std::string(keep - digits.size(), '0');
    } else {
        kept = digits.substr(0, keep);
        if (digits[keep] >= '5') {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (kept[i] == '9') {
                    kept[i] = '0';
                } else {
                    ++kept[i];
                    break;
                }
            }
            if (i < 0) {
                kept.insert(kept.begin(), '1');
                ++point;
            }
        }
    }
    // kept holds the digits from 10^(point-1) down to 10^-decimals.
    int len = point + decimals;
    if (static_cast<int>(kept.size()) < len)
        kept.insert(0, len - kept.size(), '0');
    if (len <= 0) {
        r.frac.assign(decimals, '0');
        return r;
    }
    // Leading zeros when point <= 0: pad so the integer part is "".
    if (point <= 0) {
        r.frac = std::string(-point, '0') + kept;
        r.frac = r.frac.substr(r.frac.size() - decimals);
    } else {
        r.whole = kept.substr(0, point);
        r.frac = kept.substr(point);
    }
    auto nz = r.whole.find_first_not_of('0');
    r.whole = nz == std::string::npos ? std::string() : r.whole.substr(nz);
    r.neg = v < 0 && !r.zero();
    return r;
}

int decimals_of(std::string_view pic) {
    auto dot = pic.find('.');
    if (dot == std::string_view::npos)
        return 0;
    int n = 0;
    for (char c : pic.substr(dot + 1))
        if (c == '#')
            ++n;
    return n;
}

// Fills the integer template right to left; false when it does not fit.
bool fill_whole(std::string_view tmpl, const std::string& digits, bool neg, std::string& out) {
    out.assign(tmpl.size(), ' ');
    int j = static_cast<int>(digits.size()) - 1;
    bool placed = false;
    bool signDone = !neg;
    for (int i = static_cast<int>(tmpl.size()) - 1; i >= 0; --i) {
        char t = tmpl[i];
        if (t == '#') {
            if (j >= 0) {
                out[i] = digits[j--];
                placed = true;
            } else if (!signDone) {
                out[i] = '-';
                signDone = true;
            }
        } else if (t == ',') {
            if (j >= 0 && placed) {
                out[i] = ',';
            } else if (j < 0 && !signDone) {
                out[i] = '-';
                signDone = true;
            }
        } else {
            out[i] = t;
        }
    }
    return j < 0 && signDone;
}

std::string stars(std::size_t n) { return std::string(n, '*'); }

} // namespace

std::string picture(double v, std::string_view pic) {
    const std::size_t width = pic.size();
    if (!std::isfinite(v))
        return stars(width);
    const auto dot = pic.find('.');
    const std::string_view wholeTmpl = dot == std::string_view::npos ? pic : pic.substr(0, dot);
    const int dec = decimals_of(pic);
    const Rounded r = round_decimal(v, dec);

    // Fraction part, the "." included.
    std::string fracOut;
    if (dot != std::string_view::npos) {
        fracOut = ".";
        std::size_t k = 0;
        for (char t : pic.substr(dot + 1))
            fracOut += (t == '#' && k < r.frac.size()) ? r.frac[k++] : t;
    }

    const bool hasDigitPos = wholeTmpl.find('#') != std::string_view::npos;
    std::string wholeOut;
    if (!r.whole.empty()) {
        if (fill_whole(wholeTmpl, r.whole, r.neg, wholeOut))
            return wholeOut + fracOut;
    } else {
        // A zero integer part prints "0" where there is room, else nothing.
        if (hasDigitPos && fill_whole(wholeTmpl, "0", r.neg, wholeOut))
            return wholeOut + fracOut;
        if (fill_whole(wholeTmpl, "", r.neg, wholeOut))
            return wholeOut + fracOut;
    }

    // Too wide: drop the decimals, use the whole width.
    const Rounded w = round_decimal(v, 0);
    std::string s = (w.neg ? "-" : "") + (w.whole.empty() ? std::string("0") : w.whole);
    if (s.size() <= width)
        return std::string(width - s.size(), ' ') + s;
    return stars(width);
}

bool nonzero_printed(double v, std::string_view pic) {
    if (!std::isfinite(v))
        return true;
    return !round_decimal(v, decimals_of(pic)).zero();
}

std::string picture_nz(double v, std::string_view pic) {
    return nonzero_printed(v, pic) ? picture(v, pic) : std::string(pic.size(), ' ');
}

double round_half(double v, int decimals) {
    if (!std::isfinite(v))
        return v;
    const Rounded r = round_decimal(v, decimals);
    std::string s = (r.neg ? "-" : "") + (r.whole.empty() ? std::string("0") : r.whole);
    if (!r.frac.empty())
        s += "." + r.frac;
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

} // namespace tavo
