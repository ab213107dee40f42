// Text helpers every layer uses: blank trimming and ASCII case folding. Table
// texts are compared without regard to case (set names, field names, menu
// words), and only ASCII letters fold, so a name never changes length or
// meaning with the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// A set name counts as blank when it is empty after trimming.
bool blankname(std::string_view name);
// Without leading and trailing blanks (space, tab, CR, LF, NUL).
std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
// The same cuts as views of `s`, without a copy.
std::string_view trim_view(std::string_view s);
std::string_view rtrim_view(std::string_view s);
// ASCII letters folded; every other byte (UTF-8 included) kept as it is.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// True when the texts are the same after ASCII case folding (lower(a) ==
// lower(b), without the copies).
bool iequals(std::string_view a, std::string_view b);

} // namespace tavo
