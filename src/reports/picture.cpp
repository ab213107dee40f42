#include "reports/picture.h"

#include "datasets/rounding.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace tavo {

namespace {

// A value rounded by the program's one rule (rounding.h), its digits held
// in place for the usual figure and in a DecimalDigits only for the rare
// one too large to scale.
class Rounded {
public:
    Rounded(double v, int decimals) {
        n_ = round_digits_to(v, decimals, buf_, static_cast<int>(sizeof buf_), whole_, negative_);
        if (n_ < 0) {
            big_ = round_digits(v, decimals);
            negative_ = big_->negative;
        }
    }
    bool negative() const { return negative_; }
    std::string_view whole() const { return n_ < 0 ? std::string_view(big_->whole) : std::string_view(buf_, whole_); }
    std::string_view frac() const {
        return n_ < 0 ? std::string_view(big_->frac)
                      : std::string_view(buf_ + whole_, static_cast<std::size_t>(n_ - whole_));
    }
    bool zero() const { return whole().empty() && frac().find_first_not_of('0') == std::string_view::npos; }
    // As DecimalDigits::text(): "-12.35", "0.50", "7".
    void text(std::string& s) const {
        s.clear();
        if (negative_) s += '-';
        if (whole().empty()) s += '0';
        else s += whole();
        if (!frac().empty()) {
            s += '.';
            s += frac();
        }
    }

private:
    char buf_[64];
    int n_ = -1;
    int whole_ = 0;
    bool negative_ = false;
    std::optional<DecimalDigits> big_; // only for a figure too large to scale
};

// Fills the integer template right to left into out[0, tmpl.size());
// false when it does not fit.
bool fill_whole(std::string_view tmpl, std::string_view digits, bool neg, char* out) {
    std::memset(out, ' ', tmpl.size());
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

// The parts of a picture, found in one pass.
struct PicParts {
    std::size_t dot = std::string_view::npos; // place of the "."
    int decimals = 0;         // "#" after the "."
    bool wholeDigits = false; // a "#" before the "." (or in a picture without one)
};

PicParts parts_of(std::string_view pic) {
    PicParts p;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        const char c = pic[i];
        if (c == '.' && p.dot == std::string_view::npos)
            p.dot = i;
        else if (c == '#') {
            if (p.dot == std::string_view::npos)
                p.wholeDigits = true;
            else
                ++p.decimals;
        }
    }
    return p;
}

// The picture of `v` into out[0, pic.size()).
void picture_at(char* out, double v, std::string_view pic) {
    const std::size_t width = pic.size();
    if (!std::isfinite(v)) {
        std::memset(out, '*', width);
        return;
    }
    const PicParts parts = parts_of(pic);
    const auto dot = parts.dot;
    const std::string_view wholeTmpl = dot == std::string_view::npos ? pic : pic.substr(0, dot);
    const int dec = parts.decimals;
    const Rounded r(v, dec);

    // Fraction part, the "." included, after the integer template.
    if (dot != std::string_view::npos) {
        char* f = out + dot;
        *f++ = '.';
        const std::string_view frac = r.frac();
        std::size_t k = 0;
        for (char t : pic.substr(dot + 1))
            *f++ = (t == '#' && k < frac.size()) ? frac[k++] : t;
    }

    const bool hasDigitPos = parts.wholeDigits;
    if (!r.whole().empty()) {
        if (fill_whole(wholeTmpl, r.whole(), r.negative(), out))
            return;
    } else {
        // A zero integer part prints "0" where there is room, else nothing.
        if (hasDigitPos && fill_whole(wholeTmpl, "0", r.negative(), out))
            return;
        if (fill_whole(wholeTmpl, "", r.negative(), out))
            return;
    }

    // Too wide: drop the separators first and use the whole width, then
    // the decimals as well, and only then give up.
    std::string s;
    r.text(s);
    if (s.size() > width)
        Rounded(v, 0).text(s);
    if (s.size() <= width) {
        std::memset(out, ' ', width - s.size());
        std::memcpy(out + (width - s.size()), s.data(), s.size());
        return;
    }
    std::memset(out, '*', width);
}

} // namespace

std::string picture(double v, std::string_view pic) {
    std::string out;
    picture_into(out, v, pic);
    return out;
}

void picture_into(std::string& out, double v, std::string_view pic) {
    out.resize(pic.size());
    picture_at(out.data(), v, pic);
}

bool nonzero_printed(double v, std::string_view pic) {
    if (!std::isfinite(v))
        return true;
    return !Rounded(v, parts_of(pic).decimals).zero();
}

std::string picture_nz(double v, std::string_view pic) {
    return nonzero_printed(v, pic) ? picture(v, pic) : std::string(pic.size(), ' ');
}

double round_half(double v, int decimals) { return round_half_away(v, decimals); }

} // namespace tavo
