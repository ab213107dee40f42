#include "reports/textcols.h"

#include "core/utf8.h"

namespace tavo {

std::u32string to_u32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // An invalid byte decodes to its own value, its Latin-1 character.
        const Utf8Char u = utf8_next(s, i);
        out += u.cp;
        i += u.len;
    }
    return out;
}

std::string to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        utf8_append(out, cp);
    return out;
}

int columns(std::string_view s) { return static_cast<int>(utf8_length(s)); }

} // namespace tavo
