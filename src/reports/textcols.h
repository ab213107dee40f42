// Column arithmetic of printed text: texts are UTF-8, columns are characters.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Decodes UTF-8 (core/utf8.h); a byte that is not part of a valid sequence
// counts as one character of its own (kept as that byte's Latin-1 value).
std::u32string to_u32(std::string_view s);
// Encodes; a value that is no character (a surrogate, above U+10FFFF) is
// written as U+FFFD.
std::string to_utf8(std::u32string_view s);
// Number of characters (columns) of a UTF-8 text, counted as to_u32 counts
// them: an invalid byte is one column.
int columns(std::string_view s);

} // namespace tavo
