// The one UTF-8 decoder and encoder: what counts as a character, and that a
// bad byte is reported on its own so the text after it still decodes.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavo {
namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    char32_t cp;
    int len;
    bool valid;
};

// Expected values worked out by hand from the bit patterns.
// clang-format off
const std::vector<DecodeCase> kDecode = {
    {"NUL", std::string(1, '\0'), 0x00, 1, true},
    {"ASCII letter", "A", 0x41, 1, true},
    {"last ASCII", "\x7F", 0x7F, 1, true},
    {"first 2-byte", "\xC2\x80", 0x80, 2, true},
    {"e acute", "\xC3\xA9", 0xE9, 2, true},
    {"last 2-byte", "\xDF\xBF", 0x7FF, 2, true},
    {"first 3-byte", "\xE0\xA0\x80", 0x800, 3, true},
    {"euro sign", "\xE2\x82\xAC", 0x20AC, 3, true},
    {"below surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
    {"above surrogates", "\xEE\x80\x80", 0xE000, 3, true},
    {"last 3-byte", "\xEF\xBF\xBF", 0xFFFF, 3, true},
    {"first 4-byte", "\xF0\x90\x80\x80", 0x10000, 4, true},
    {"ear of maize", "\xF0\x9F\x8C\xBD", 0x1F33D, 4, true},
    {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    // Overlong forms: the byte reports itself, one byte long.
    {"overlong NUL", std::string("\xC0\x80", 2), 0xC0, 1, false},
    {"overlong 0x7F", "\xC1\xBF", 0xC1, 1, false},
    {"overlong 3-byte NUL", "\xE0\x80\x80", 0xE0, 1, false},
    {"overlong 0x7FF", "\xE0\x9F\xBF", 0xE0, 1, false},
    {"overlong 0xFFFF", "\xF0\x8F\xBF\xBF", 0xF0, 1, false},
    // Surrogates are no characters.
    {"first surrogate", "\xED\xA0\x80", 0xED, 1, false},
    {"last surrogate", "\xED\xBF\xBF", 0xED, 1, false},
    // Above U+10FFFF.
    {"U+110000", "\xF4\x90\x80\x80", 0xF4, 1, false},
    {"lead F5", "\xF5\x80\x80\x80", 0xF5, 1, false},
    {"lead F7", "\xF7\xBF\xBF\xBF", 0xF7, 1, false},
    {"five-byte form", "\xF8\x88\x80\x80\x80", 0xF8, 1, false},
    {"byte FE", "\xFE", 0xFE, 1, false},
    {"byte FF", "\xFF", 0xFF, 1, false},
    // Cut off by the end of the text, or by a byte that does not continue.
    {"2-byte cut", "\xC3", 0xC3, 1, false},
    {"3-byte cut after 2", "\xE2\x82", 0xE2, 1, false},
    {"4-byte cut after 3", "\xF0\x9F\x8C", 0xF0, 1, false},
    {"ASCII in place of continuation", "\xC3" "A", 0xC3, 1, false},
    {"lead in place of continuation", "\xE2\x82\xC3\xA9", 0xE2, 1, false},
    // Stray continuation bytes.
    {"continuation 80", "\x80", 0x80, 1, false},
    {"continuation BF", "\xBF", 0xBF, 1, false},
    {"continuation after ASCII run", "\xA9" "bc", 0xA9, 1, false},
};
// clang-format on

TEST(Utf8Decode, TableOfSequences) {
    for (const auto& c : kDecode) {
        SCOPED_TRACE(c.what);
        const Utf8Char u = utf8_next(c.bytes, 0);
        EXPECT_EQ(u.valid, c.valid);
        EXPECT_EQ(static_cast<unsigned long>(u.cp), static_cast<unsigned long>(c.cp));
        EXPECT_EQ(u.len, c.len);
    }
}

TEST(Utf8Decode, ReadsFromTheGivenPositionAndCountsTheEndFromThere) {
    // The text is the first four bytes of the buffer; the fifth, which would
    // complete the last sequence, is not part of it.
    const std::string buffer = "x\xC3\xA9\xC3\xA9";
    const std::string_view s(buffer.data(), 4);
    EXPECT_EQ(utf8_next(s, 1).cp, 0xE9u);
    EXPECT_EQ(utf8_next(s, 1).len, 2);
    // At byte 3 only one byte is left: a cut sequence, though the text as a
    // whole is longer than two bytes.
    EXPECT_FALSE(utf8_next(s, 3).valid);
    EXPECT_EQ(utf8_next(s, 3).len, 1);
}

TEST(Utf8Decode, ABadByteDoesNotSwallowTheTextAfterIt) {
    // a, a cut euro sign (two bytes), b, a stray continuation, e acute.
    // clang-format off
    const std::string s = "a\xE2\x82" "b\x80\xC3\xA9";
    // clang-format on
    std::vector<char32_t> cps;
    std::vector<bool> valid;
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char u = utf8_next(s, i);
        cps.push_back(u.cp);
        valid.push_back(u.valid);
        i += u.len;
    }
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0xE2, 0x82, U'b', 0x80, 0xE9}));
    EXPECT_EQ(valid, (std::vector<bool>{true, false, false, true, false, true}));
    EXPECT_EQ(utf8_length(s), 6u);
    EXPECT_EQ(utf8_length(""), 0u);
    EXPECT_EQ(utf8_length("Caf\xC3\xA9"), 4u);
}

struct EncodeCase {
    char32_t cp;
    std::string bytes;
};

TEST(Utf8Encode, TableOfCodePoints) {
    const std::vector<EncodeCase> cases = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F33D, "\xF0\x9F\x8C\xBD"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // No scalar values: written as U+FFFD.
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c.cp));
        std::string out = "<";
        utf8_append(out, c.cp);
        EXPECT_EQ(out, "<" + c.bytes);
    }
}

TEST(Utf8Encode, EveryScalarValueDecodesBackToItself) {
    std::string out;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp == 0xD800)
            cp = 0xE000;
        out.clear();
        utf8_append(out, cp);
        const Utf8Char u = utf8_next(out, 0);
        ASSERT_TRUE(u.valid) << std::hex << static_cast<unsigned long>(cp);
        ASSERT_EQ(u.cp, cp);
        ASSERT_EQ(static_cast<std::size_t>(u.len), out.size());
    }
}

// ASCII throughout, or one high byte anywhere: in the first word of eight,
// in a later word, or in the tail after the last whole word.
TEST(AsciiOnly, FindsAHighByteWherever) {
    EXPECT_TRUE(ascii_only(""));
    EXPECT_TRUE(ascii_only("Corn"));
    EXPECT_TRUE(ascii_only(std::string(17, 'x')));
    for (std::size_t at : {0u, 7u, 8u, 15u, 16u}) {
        std::string s(17, 'x');
        s[at] = '\xC3';
        EXPECT_FALSE(ascii_only(s)) << at;
    }
    EXPECT_FALSE(ascii_only("\x7F\x80"));
}

} // namespace
} // namespace tavo
