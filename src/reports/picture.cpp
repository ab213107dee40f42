#include "reports/picture.h"

#include "datasets/rounding.h"

#include <cmath>

namespace tavo {

namespace {

using Rounded = DecimalDigits;

// Rounds by the program's one rule (rounding.h).
Rounded round_decimal(double v, int decimals) { return round_digits(v, decimals); }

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
        if (fill_whole(wholeTmpl, r.whole, r.negative, wholeOut))
            return wholeOut + fracOut;
    } else {
        // A zero integer part prints "0" where there is room, else nothing.
        if (hasDigitPos && fill_whole(wholeTmpl, "0", r.negative, wholeOut))
            return wholeOut + fracOut;
        if (fill_whole(wholeTmpl, "", r.negative, wholeOut))
            return wholeOut + fracOut;
    }

    // Too wide: drop the separators first and use the whole width, then
    // the decimals as well, and only then give up.
    for (const std::string& s : {r.text(), round_decimal(v, 0).text()})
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

double round_half(double v, int decimals) { return round_half_away(v, decimals); }

} // namespace tavo
