// Numeric text, record-number references and the budget key.
#include "datasets/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavo {

double numval(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; digits = true; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; digits = true; }
    }
    if (!digits) return 0.0;
    // The leading number alone goes to strtod, so "1e5" reads 1 as the
    // old readers did and no locale decimal point is involved.
    std::string num(text.substr(start, i - start));
    if (num.back() == '.') num.pop_back();
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

std::optional<std::string> fixedtext(double value, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    if (decimals < 0) decimals = 0;
    // The shortest text that reads back as the value, in fixed notation; the
    // longest such text of a double is about 330 characters.
    char buf[1100];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    if (res.ec != std::errc()) return std::nullopt;
    const std::string s(buf, res.ptr);
    std::string ip = s, fp;
    if (const auto dot = s.find('.'); dot != std::string::npos) {
        ip = s.substr(0, dot);
        fp = s.substr(dot + 1);
    }
    const bool roundUp = static_cast<int>(fp.size()) > decimals && fp[static_cast<size_t>(decimals)] >= '5';
    fp.resize(static_cast<size_t>(decimals), '0');
    std::string digits = ip + fp;
    if (roundUp) {
        int k = static_cast<int>(digits.size()) - 1;
        while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
        if (k >= 0) ++digits[static_cast<size_t>(k)];
        else digits.insert(digits.begin(), '1');
    }
    std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    const std::string decPart = digits.substr(digits.size() - static_cast<size_t>(decimals));
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string out = intPart;
    if (decimals > 0) out += "." + decPart;
    // A value that rounds to zero is written without its sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) out.insert(out.begin(), '-');
    return out;
}

std::optional<std::string> numtext(double value, int decimals, int width) {
    if (!std::isfinite(value) || width <= 0) return std::nullopt;
    std::string s;
    if (decimals < 0) {
        s = *fixedtext(value, 10);
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
    } else {
        s = *fixedtext(value, decimals);
    }
    if (static_cast<int>(s.size()) <= width) return s;
    const size_t point = s.find('.');
    const size_t intlen = point == std::string::npos ? s.size() : point;
    if (static_cast<int>(intlen) > width) return std::nullopt; // never cut integer digits
    s.resize(static_cast<size_t>(width));
    if (s.back() == '.') s.pop_back();
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string reftext(int recno) {
    if (recno <= 0) return {};
    return std::to_string(recno);
}

int refnum(std::string_view text, int targetCount) {
    const double v = numval(text);
    if (!(v >= 1.0) || v >= static_cast<double>(targetCount) + 1.0) return 0;
    const int n = static_cast<int>(v);
    return (n >= 1 && n <= targetCount) ? n : 0;
}

std::optional<std::string> budkey(int number) {
    if (number < 1 || number > 9999) return std::nullopt;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%4d", number);
    return std::string(buf);
}

std::optional<std::string> budkey(std::string_view text) {
    const double v = numval(text);
    if (!(v >= 1.0) || v >= 10000.0) return std::nullopt;
    return budkey(static_cast<int>(v));
}

int budnumber(std::string_view key) {
    const double v = numval(key);
    if (!(v >= 1.0) || v >= 10000.0) return 0;
    return static_cast<int>(v);
}

} // namespace tavo
