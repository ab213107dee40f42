#include "generator/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tavo {

namespace {

constexpr double pow10tab[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Rounds on the shortest decimal text that reads back as `v`.
double round_decimal(double v, int d)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return std::round(v * pow10tab[d]) / pow10tab[d];
    std::string s(buf, res.ptr);
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    std::string ip = s, fp;
    if (auto dot = s.find('.'); dot != std::string::npos) {
        ip = s.substr(0, dot);
        fp = s.substr(dot + 1);
    }
    bool up = fp.size() > static_cast<size_t>(d) && fp[d] >= '5';
    fp.resize(d, '0');
    std::string digits = ip + fp;  // the value x 10^d, truncated
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[i];
    }
    std::string out = digits.substr(0, digits.size() - d);
    if (out.empty()) out = "0";
    if (d > 0) out += "." + digits.substr(digits.size() - d);
    double r = std::strtod(out.c_str(), nullptr);
    return neg ? -r : r;
}

} // namespace

double roundto(double v, int decimals)
{
    if (!std::isfinite(v)) return v;
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    const double p = pow10tab[decimals];
    const double y = v * p;
    if (std::fabs(y) < 1e9) {
        const double frac = std::fabs(y - std::trunc(y));
        // Far from a half: the product's tiny error cannot change the result.
        if (std::fabs(frac - 0.5) > 1e-6) return std::round(y) / p;
    }
    return round_decimal(v, decimals);
}

double money(double v) { return roundto(v, 2); }

} // namespace tavo
