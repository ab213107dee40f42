// Column arithmetic of report text: characters, not bytes, and a byte that
// is no valid UTF-8 takes one column as the Latin-1 character of its value.
#include "reports/devicefile.h"
#include "reports/textcols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {
namespace {

TEST(TextCols, AnInvalidByteIsOneLatin1Character) {
    // clang-format off
    EXPECT_EQ(to_u32("a\xFF" "b"), U"a\u00FFb");
    // clang-format on
    EXPECT_EQ(to_u32("Caf\xC3\xA9"), U"Caf\u00E9");
    // A surrogate's bytes and an overlong form are three and two bad bytes.
    EXPECT_EQ(to_u32("\xED\xA0\x80"), U"\u00ED\u00A0\u0080");
    EXPECT_EQ(to_u32("\xC0\xAF"), U"\u00C0\u00AF");
    // What the device file gives back is valid UTF-8 again.
    EXPECT_EQ(to_utf8(to_u32("a\xFF")), "a\xC3\xBF");
    EXPECT_EQ(to_utf8(U"\u20AC\U0001F33D"), "\xE2\x82\xAC\xF0\x9F\x8C\xBD");
    EXPECT_EQ(to_utf8(std::u32string(1, 0xD800)), "\xEF\xBF\xBD");
}

TEST(TextCols, ColumnsCountWhatToU32Decodes) {
    // clang-format off
    const std::vector<std::string> texts = {
        "", "plain", "Caf\xC3\xA9", "\xE2\x94\x80\xE2\x94\x80", "\xF0\x9F\x8C\xBD",
        "a\xFF" "b", "\x80\x80", "\xE2\x82" "a", "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80",
    };
    // clang-format on
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(columns(t), static_cast<int>(to_u32(t).size()));
    }
    EXPECT_EQ(columns("Caf\xC3\xA9"), 4);
    // clang-format off
    EXPECT_EQ(columns("\x80\x80"), 2);     // stray continuation bytes: one column each
    EXPECT_EQ(columns("\xE2\x82" "a"), 3); // a cut sequence: its bytes, then the a
    // clang-format on
}

TEST(TextCols, ABadByteTakesOneColumnOfTheDeviceFile) {
    DeviceFile d;
    // clang-format off
    d.say(0, 0, "a\xFF" "b");
    d.say(0, 4, "x");
    EXPECT_EQ(d.line(0), "a\xC3\xBF" "b x");
    // clang-format on
}

} // namespace
} // namespace tavo
