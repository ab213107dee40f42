// The code pages a table may be written in, and the conversion of its texts
// between them and UTF-8.
//
// A table names its code page by the language-driver byte of its header
// (byte 29): 0x01 is cp437, 0x03 cp1252, 0xC9 cp1251, and so on. Each code
// page is a table of characters: one byte a character, or, in the East Asian
// pages (cp932, cp936, cp949, cp950), one or two. Texts are converted through
// that table and the one UTF-8 codec of core/utf8.h. The tables of cp437,
// cp850 and cp1252 are built in; the others are read once from the system's
// converter (iconv) when a table in them is first opened.
//
//   const CodePage* cp = CodePage::of(CodePage::numberOf(header[29]));
//   if (!cp) refuse the table;            // a byte no code page is known by
//   cp->decode(fieldBytes, utf8);
//   if (auto bad = cp->encode(utf8, bytes)) refuse *bad;
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class CodePage {
public:
    // The code page number a language-driver byte names (1252 for 0x03,
    // 1251 for 0xC9); 0 when the byte names none the program reads. A table
    // that declares no code page (byte 0) is taken as cp1252, the code page
    // of the program's own tables.
    static int numberOf(uint8_t driver);
    // The code page of a number; nullptr when the system has no converter
    // for it. Built at the first call for a number and kept for the run.
    static const CodePage* of(int number);

    int number() const { return number_; }
    std::string name() const { return "cp" + std::to_string(number_); } // "cp1251"

    // The UTF-8 text of `bytes` into `out` (replacing what it held). A byte
    // or pair the code page gives no character is read as U+FFFD, never as
    // another character.
    void decode(std::string_view bytes, std::string& out) const;

    // What encode() could not store: the first character the code page
    // lacks (as UTF-8), or a byte that is not valid UTF-8.
    struct Unstorable {
        std::string ch;
        bool invalidUtf8 = false;
    };
    // The bytes of a UTF-8 text into `out`; what could not be stored when
    // the code page lacks a character of it (`out` then holds no meaning).
    std::optional<Unstorable> encode(std::string_view utf8, std::string& out) const;

    // How many of `bytes` (a text in this code page) fit in `width` bytes
    // without cutting a two-byte character in half.
    size_t fit(std::string_view bytes, size_t width) const;

    // True for the pages of one and two bytes a character.
    bool doubleByte() const { return !pairs_.empty(); }

    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    CodePage() = default;
    static CodePage* build(int number);
    void index(); // fills rev_ from single_ and pairs_

    int number_ = 0;
    char32_t single_[128] = {};   // character of each byte 0x80..0xFF; 0 none
    bool lead_[128] = {};         // the byte 0x80 + i starts a two-byte character
    std::vector<char32_t> pairs_; // character of lead * 256 + trail; 0 none (two-byte pages only)
    // Every character the page can store with its bytes (a byte below 256,
    // else lead * 256 + trail), sorted by character.
    std::vector<std::pair<char32_t, uint16_t>> rev_;
};

} // namespace tavo
