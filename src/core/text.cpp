/*
 * Trimming and case folding work byte by byte on two small sets of character tests. The copying
 * trims wrap the view versions, so both cut the same bytes.
 */
#include "core/text.h"

namespace tavo {

namespace {
bool isblank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }
// Bytes of 0x80 and up fall outside both letter ranges whether char is signed or not.
char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

bool blankname(std::string_view name) { return trim(name).empty(); }

std::string_view trim_view(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isblank_char(s[b]))
        ++b;
    // Stopping at b keeps e - b from wrapping: three blanks give b = e = 3, an empty view.
    while (e > b && isblank_char(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string_view rtrim_view(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && isblank_char(s[e - 1]))
        --e;
    return s.substr(0, e);
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }

std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = upper_char(c);
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lower_char(c);
    return r;
}

bool iequals(std::string_view a, std::string_view b) {
    // Folding keeps the length, so texts of unequal size cannot match and one index serves both.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_char(a[i]) != lower_char(b[i]))
            return false;
    return true;
}

} // namespace tavo
