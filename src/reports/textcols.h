// Column arithmetic of printed text: texts are UTF-8, columns are characters.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

// Decodes UTF-8; a byte that is not part of a valid sequence counts as one
// character of its own (kept as that byte's Latin-1 value).
std::u32string to_u32(std::string_view s);
std::string to_utf8(std::u32string_view s);
// Number of characters (columns) of a UTF-8 text.
int columns(std::string_view s);

} // namespace tavo
