#include "core/text.h"

namespace tavo {

namespace {
bool isblank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }
} // namespace

bool blankname(std::string_view name) {
    return trim(name).empty();
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isblank_char(s[b])) ++b;
    while (e > b && isblank_char(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string rtrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && isblank_char(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

} // namespace tavo
