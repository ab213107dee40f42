// The shared state's drive map and the text helpers of every layer.
#include "core/appstate.h"
#include "core/text.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(DriveMapTest, LettersToFolders) {
    DriveMap m;
    m.home = "/home/u";
    m.mnt = "/mnt";
    EXPECT_EQ(m.root("c:\\"), fs::path("/home/u"));
    EXPECT_EQ(m.root("C:\\"), fs::path("/home/u"));
    EXPECT_EQ(m.root("E:\\"), fs::path("/mnt/e"));
    EXPECT_EQ(m.root("e"), fs::path("/mnt/e"));
    EXPECT_EQ(m.root("e:"), fs::path("/mnt/e"));
    EXPECT_EQ(m.root(""), fs::path());
    EXPECT_EQ(m.root(":\\"), fs::path());
    EXPECT_EQ(m.root("7:\\"), fs::path());
    EXPECT_EQ(m.root("../x"), fs::path());
}

TEST(Names, BlankAfterTrimming) {
    EXPECT_TRUE(blankname(""));
    EXPECT_TRUE(blankname(std::string(15, ' ')));
    EXPECT_TRUE(blankname(std::string(10, ' ')));
    EXPECT_FALSE(blankname("  farm1  "));
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(rtrim("  a  "), "  a");
    EXPECT_EQ(upper("Seed corn"), "SEED CORN");
}

TEST(Names, CaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(lower("SEED Corn 2"), "seed corn 2");
    // UTF-8 bytes of non-ASCII letters are kept, so the text keeps its length.
    EXPECT_EQ(lower("\xC3\x84PFEL"), "\xC3\x84pfel");
    EXPECT_EQ(upper("\xC3\xA4pfel"), "\xC3\xA4PFEL");
}

TEST(Names, EqualWithoutRegardToAsciiCase) {
    EXPECT_TRUE(iequals("ABud.DBF", "abud.dbf"));
    EXPECT_TRUE(iequals("", ""));
    EXPECT_FALSE(iequals("abud", "abu"));
    EXPECT_FALSE(iequals("abud", "abue"));
    // Only letters fold: bytes 0x20 apart that are no letters stay apart.
    EXPECT_FALSE(iequals("a[", "A{"));
    EXPECT_FALSE(iequals("@", "`"));
    EXPECT_FALSE(iequals("\xC3\x84", "\xC3\xA4"));
}

} // namespace
} // namespace tavo
