#include "reports/picture.h"

#include "datasets/rounding.h"

#include <cmath>
#include <charconv>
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
    std::string_view whole() const {
        return n_ < 0 ? std::string_view(big_->whole) : std::string_view(buf_, whole_);
    }
    std::string_view frac() const {
        return n_ < 0 ? std::string_view(big_->frac)
                      : std::string_view(buf_ + whole_, static_cast<std::size_t>(n_ - whole_));
    }
    bool zero() const { return whole().empty() && frac().find_first_not_of('0') == std::string_view::npos; }
    // As DecimalDigits::text(): "-12.35", "0.50", "7".
    void text(std::string& s) const {
        s.clear();
        if (negative_)
            s += '-';
        if (whole().empty())
            s += '0';
        else
            s += whole();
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

// Fills the integer template right to left into out[0, tmpl.size()),
// every place written once; false when it does not fit.
bool fill_whole(std::string_view tmpl, std::string_view digits, bool neg, char* out) {
    int j = static_cast<int>(digits.size()) - 1;
    bool placed = false;
    bool signDone = !neg;
    for (int i = static_cast<int>(tmpl.size()) - 1; i >= 0; --i) {
        const char t = tmpl[i];
        char c = ' ';
        if (t == '#') {
            if (j >= 0) {
                c = digits[j--];
                placed = true;
            } else if (!signDone) {
                c = '-';
                signDone = true;
            }
        } else if (t == ',') {
            if (j >= 0 && placed) {
                c = ',';
            } else if (j < 0 && !signDone) {
                c = '-';
                signDone = true;
            }
        } else {
            c = t;
        }
        out[i] = c;
    }
    return j < 0 && signDone;
}

// The picture of the finite `v`, rounded as `r`, into out[0, pic.size()).
void draw(char* out, double v, const Rounded& r, const Picture& parts) {
    const std::string_view pic = parts.text();
    const std::size_t width = pic.size();
    const auto dot = parts.dot();
    const std::string_view wholeTmpl = dot == std::string_view::npos ? pic : pic.substr(0, dot);

    // Fraction part, the "." included, after the integer template.
    if (dot != std::string_view::npos) {
        char* f = out + dot;
        *f++ = '.';
        const std::string_view frac = r.frac();
        std::size_t k = 0;
        for (char t : pic.substr(dot + 1))
            *f++ = (t == '#' && k < frac.size()) ? frac[k++] : t;
    }

    if (!r.whole().empty()) {
        if (fill_whole(wholeTmpl, r.whole(), r.negative(), out))
            return;
    } else {
        // A zero integer part prints "0" where there is room, else nothing.
        if (parts.wholeDigits() && fill_whole(wholeTmpl, "0", r.negative(), out))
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

// The usual figure in one pass: `units`, the rounded magnitude in units of
// the last decimal (round_units), laid out right to left through the
// picture, its fraction digits first, then those of the integer part, with
// the rules of draw(). False when the figure needs more than that (it does
// not fit the integer places, or a zero integer part cannot show its "0");
// draw() then makes it.
bool usual_figure(char* out, long long units, bool negative, const Picture& parts) {
    const std::string_view pic = parts.text();
    auto u = static_cast<unsigned long long>(units);
    int i = static_cast<int>(pic.size()) - 1;
    if (parts.dot() != std::string_view::npos) {
        // The fraction has a digit for every "#" after the ".".
        for (const int dot = static_cast<int>(parts.dot()); i > dot; --i) {
            const char t = pic[static_cast<std::size_t>(i)];
            if (t == '#') {
                out[i] = static_cast<char>('0' + u % 10);
                u /= 10;
            } else {
                out[i] = t;
            }
        }
        out[i--] = '.';
    }
    // The integer part through its template, as draw() fills it: the
    // digits of u, or a lone "0" for a zero integer part.
    char digits[24];
    std::size_t count = 1;
    if (u == 0) {
        if (!parts.wholeDigits())
            return false;
        digits[0] = '0';
    } else {
        count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, u).ptr - digits);
    }
    return fill_whole(pic.substr(0, static_cast<std::size_t>(i + 1)), std::string_view(digits, count),
                      negative && units != 0, out);
}

// The picture of `v` into out[0, pic.size()); `units` is
// round_units(v, pic.decimals()).
void picture_at(char* out, double v, long long units, const Picture& pic) {
    if (!std::isfinite(v)) {
        std::memset(out, '*', pic.size());
        return;
    }
    if (units >= 0 && usual_figure(out, units, v < 0, pic))
        return;
    draw(out, v, Rounded(v, pic.decimals()), pic);
}

// True when the finite `v` prints as zero with `decimals` decimals;
// `units` is round_units(v, decimals).
bool zero_printed(double v, long long units, int decimals) {
    return units >= 0 ? units == 0 : Rounded(v, decimals).zero();
}

} // namespace

std::string picture(double v, std::string_view pic) {
    std::string out;
    picture_into(out, v, pic);
    return out;
}

void picture_into(std::string& out, double v, std::string_view pic) { picture_into(out, v, Picture(pic)); }

void picture_into(std::string& out, double v, const Picture& pic) {
    out.resize(pic.size());
    picture_at(out.data(), v, round_units(v, pic.decimals()), pic);
}

void picture_to(char* out, double v, const Picture& pic) {
    picture_at(out, v, round_units(v, pic.decimals()), pic);
}

bool nonzero_printed(double v, std::string_view pic) { return nonzero_printed(v, Picture(pic)); }

bool nonzero_printed(double v, const Picture& pic) {
    if (!std::isfinite(v))
        return true;
    const int decimals = pic.decimals();
    return !zero_printed(v, round_units(v, decimals), decimals);
}

std::string picture_nz(double v, std::string_view pic) {
    return nonzero_printed(v, pic) ? picture(v, pic) : std::string(pic.size(), ' ');
}

double round_half(double v, int decimals) { return round_half_away(v, decimals); }

} // namespace tavo
