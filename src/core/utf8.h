// UTF-8 decoding and encoding for every layer: table texts converted to a
// table's code page, the columns of report text, the cells of a spreadsheet.
//
// A valid sequence is the shortest form of a Unicode scalar value: one to
// four bytes, no surrogate (U+D800..U+DFFF), nothing above U+10FFFF. Any
// other byte is invalid on its own: utf8_next reports it as invalid, one
// byte long, and decoding goes on at the next byte, so a bad byte never
// swallows the good text after it. What becomes of an invalid byte is the
// caller's choice: a table refuses the text, a report counts the byte as
// one column, a spreadsheet cell shows U+FFFD.
//
//   for (std::size_t i = 0; i < s.size();) {
//       const Utf8Char u = utf8_next(s, i);
//       i += u.len;
//       use(u.valid ? u.cp : replacement_char);
//   }
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Shown in place of a character that cannot be decoded or encoded.
inline constexpr char32_t replacement_char = 0xFFFD;

// One decoded character.
struct Utf8Char {
    char32_t cp = 0;   // the code point; for an invalid byte the byte's own value (0x80..0xFF)
    int len = 1;       // bytes it takes, 1 to 4; 1 for an invalid byte
    bool valid = true; // false: the byte at the position starts no valid sequence
};

// The character that starts at byte `pos` of `s` (pos < s.size()).
Utf8Char utf8_next(std::string_view s, std::size_t pos);

// Appends the UTF-8 form of `cp`; a value that is no Unicode scalar value
// (a surrogate, or above U+10FFFF) is written as U+FFFD.
void utf8_append(std::string& out, char32_t cp);

// True when no byte of `s` has its high bit set: the text is ASCII, the
// same bytes in UTF-8 and in every code page. Looks at eight bytes at a
// time, since most table and report text is ASCII.
bool ascii_only(std::string_view s);

// Number of characters of `s`, an invalid byte counting as one.
std::size_t utf8_length(std::string_view s);

} // namespace tavo
