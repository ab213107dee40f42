// The device file: rows and columns, empty rows, new pages, overlapping writes.
#include "reports/devicefile.h"

#include "datasets/dbf.h"

#include "fixture/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using tavo::DeviceFile;
using Lines = std::vector<std::string>;

// Figures in columns exactly as wide as their pictures: a figure that fills
// its picture keeps apart from the figure before it by giving up its
// separators, then its decimals; a figure with nothing to give up prints in
// its own places. Asterisks are only for a figure too wide for its picture.
TEST(DeviceFile, AdjacentFiguresTooWideKeepABlankBetweenThem) {
    struct Fig {
        int col;
        double v;
        const char* pic;
    };
    struct Case {
        const char* what;
        std::vector<Fig> figs;
        const char* want;
    };
    // clang-format off
    const Case cases[] = {
        {"eight-digit months print their digits in their places",
         {{0, 12345678, "########"}, {8, 23456789, "########"}, {16, 1234567, "########"}},
         "1234567823456789 1234567"},
        {"a quantity that fills its picture after a price drops its decimals",
         {{0, 0.45, "###.##"}, {6, 100000, "######.####"}, {17, 45000, "#######.##"}},
         "  0.45     100000  45000.00"},
        {"separators go before decimals",
         {{0, 1.5, "##.##"}, {5, 123456.78, "###,###.##"}},
         " 1.50 123456.78"},
        {"a negative figure filling its picture",
         {{0, 7, "###"}, {3, -1234567, "########"}},
         "  7-1234567"},
        {"a figure too wide for its picture shows asterisks, apart as before",
         {{0, 7, "###"}, {3, 123456789, "########"}},
         "  7 *******"},
        {"separators given up are enough: no asterisks",
         {{0, 12345678, "########"}, {8, 1234567, "#,###,###"}},
         "12345678  1234567"},
        {"decimals given up when dropping the separators is not enough",
         {{0, 12345678, "########"}, {8, 123456.25, "######.##"}},
         "12345678   123456"},
        {"figures that leave their first place blank are untouched",
         {{0, 1234567, "########"}, {8, 7654321, "########"}},
         " 1234567 7654321"},
        {"a printed zero is a figure too",
         {{0, 0, "####"}, {4, 12345678, "########"}},
         "   012345678"},
    };
    // clang-format on
    for (const Case& c : cases) {
        DeviceFile d;
        for (const Fig& f : c.figs)
            d.sayNum(0, f.col, f.v, f.pic);
        EXPECT_EQ(d.line(0), c.want) << c.what;
    }
    // Zero as printed leaves its columns blank, so the next figure keeps all
    // its places; a text ending just left of a figure counts like a figure.
    DeviceFile d;
    d.sayNumNz(0, 0, 0.001, "###.##");
    d.sayNum(0, 6, 12345678, "########");
    d.say(1, 0, "INTEREST ON OP. CAP.");
    d.sayNum(1, 20, 12345678, "########");
    d.sayNum(1, 28, 1234567, "########");
    EXPECT_EQ(d.lines(), (Lines{"      12345678", "INTEREST ON OP. CAP.12345678 1234567"}));
    // A text that runs into a figure's columns: the figure keeps a blank
    // after it and stays right-aligned in its own columns.
    d.say(2, 0, "A long item name");
    d.sayNum(2, 12, 1234.5, "#######.##");
    d.sayNum(2, 22, 7.25, "#####.##");
    EXPECT_EQ(d.line(2), "A long item name  1235    7.25");
    d.say(3, 0, "A long item");
    d.sayNum(3, 12, 1234.5, "#######.##");
    EXPECT_EQ(d.line(3), "A long item    1234.50");
    // A text that runs so far into a figure's places that giving up its
    // decimals leaves too few: the figure follows the text whole, one blank
    // after it, as any write there does.
    d.say(4, 0, "A long item name");
    d.sayNum(4, 12, 1234.5, "####.##");
    EXPECT_EQ(d.line(4), "A long item name 1234.50");
    // A new page starts with an empty row: nothing to keep apart.
    d.say(0, 0, "12345");
    d.sayNum(0, 5, 123, "###");
    EXPECT_EQ(d.line(5), "12345123");
}

TEST(DeviceFile, GapsAreFilledAndLinesEndAtTheLastCharacter) {
    DeviceFile d;
    d.say(0, 0, "AB");
    d.say(0, 5, "CD");
    d.say(1, 3, "x");
    EXPECT_EQ(d.lines(), (Lines{"AB   CD", "   x"}));
}

TEST(DeviceFile, RowsWithoutWritesAreEmptyLines) {
    DeviceFile d;
    d.say(2, 1, "a");
    d.say(5, 0, "b");
    EXPECT_EQ(d.lines(), (Lines{"", "", " a", "", "", "b"}));
    EXPECT_EQ(d.pageStarts(), (std::vector<int>{0}));
}

TEST(DeviceFile, WriteAboveTheCurrentRowStartsANewPageOnTheNextLine) {
    DeviceFile d;
    d.say(0, 0, "Table 1.A");
    d.say(2, 0, "body");
    d.say(0, 0, "Table 2.A"); // row 0 < row 2: page 2 begins on line 3
    d.say(1, 4, "more");
    d.say(0, 0, "Table 3.A"); // and again
    EXPECT_EQ(d.lines(), (Lines{"Table 1.A", "", "body", "Table 2.A", "    more", "Table 3.A"}));
    EXPECT_EQ(d.pageStarts(), (std::vector<int>{0, 3, 5}));
    EXPECT_TRUE(d.pageStart(3));
    EXPECT_FALSE(d.pageStart(4));
}

TEST(DeviceFile, NewPageAtALowerRowKeepsItsEmptyRows) {
    DeviceFile d;
    d.say(3, 0, "x");
    d.say(1, 0, "y"); // new page; its row 0 is line 4, y on line 5
    EXPECT_EQ(d.lines(), (Lines{"", "", "", "x", "", "y"}));
    EXPECT_EQ(d.pageStarts(), (std::vector<int>{0, 4}));
}

TEST(DeviceFile, NewPageForcesAPageEvenOnTheSameRow) {
    DeviceFile d;
    d.newPage(); // nothing written yet: no empty page
    d.say(0, 0, "a");
    d.newPage();
    d.newPage(); // twice is once
    d.say(0, 0, "b");
    EXPECT_EQ(d.lines(), (Lines{"a", "b"}));
    EXPECT_EQ(d.pageStarts(), (std::vector<int>{0, 1}));
}

TEST(DeviceFile, SameRowLaterColumnIsNoNewPage) {
    DeviceFile d;
    d.say(4, 0, "a");
    d.say(4, 2, "b");
    EXPECT_EQ(d.lines().back(), "a b");
    EXPECT_EQ(d.pageStarts().size(), 1u);
}

struct OverlapCase {
    const char* first;
    int col;
    const char* second;
    const char* want;
};

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, NothingWrittenIsDestroyed) {
    const auto& c = GetParam();
    DeviceFile d;
    d.say(0, 0, c.first);
    d.say(0, c.col, c.second);
    EXPECT_EQ(d.line(0), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Overlap,
                         ::testing::Values(
                             // first non-blank still after the text: written at its own column
                             OverlapCase{"Hello", 3, "     World", "Hello   World"},
                             OverlapCase{"Hello", 2, "   X", "HelloX"},
                             OverlapCase{"Total", 1, "      12.50", "Total  12.50"},
                             // otherwise appended one blank after the text
                             OverlapCase{"Hello", 2, "World", "Hello World"},
                             OverlapCase{"Long item name", 10, "  3.25", "Long item name 3.25"},
                             // blanks alone only lengthen the line past its end
                             OverlapCase{"abc", 1, "    ", "abc  "}));

TEST(DeviceFile, NumbersGoThroughPictures) {
    DeviceFile d;
    d.sayNum(0, 0, 1234.5, "#####.##");
    d.sayNumNz(0, 10, 0.004, "##.##"); // zero as printed: nothing written
    d.sayNumNz(1, 2, -2.5, "##.##");
    EXPECT_EQ(d.lines(), (Lines{" 1234.50", "  -2.50"}));
}

// A figure goes straight into its row when nothing is in its way, and the
// general way when it would touch the text before it: both by the same
// rules.
TEST(DeviceFile, FiguresAfterTextsBlanksAndFigures) {
    DeviceFile d;
    d.say(0, 0, "abc  "); // ends in blanks: nothing to keep apart
    d.sayNum(0, 5, 12345678, "########");
    d.sayNum(2, 3, 1.5, "##.##");        // a row not written yet
    d.sayNumNz(2, 8, 2.25, "##.##");     // right after a figure, with its own blank
    d.sayNumNz(2, 13, 0.001, "#.##");    // zero as printed: nothing
    d.sayNum(2, 13, -1234.5, "####.##"); // too wide: a whole number, still a blank
    d.sayNum(2, 20, 123.456, "###.##");  // would touch: gives up its first place
    EXPECT_EQ(d.lines(), (Lines{"abc  12345678", "", "    1.50 2.25  -1235   123"}));
}

TEST(DeviceFile, ColumnsCountCharactersNotBytes) {
    DeviceFile d;
    d.say(0, 0, "Caf\xC3\xA9"); // "Café", five bytes, four columns
    d.say(0, 6, "x");
    EXPECT_EQ(d.line(0), "Caf\xC3\xA9  x");
}

// Lines with characters of two, three and four bytes and an invalid byte
// (one column, kept as its Latin-1 character) are laid out column for
// column as the same writes of ASCII letters.
struct WideCase {
    const char* letter; // one character as written
    const char* stored; // as the line holds it
};

class WideLetters : public ::testing::TestWithParam<WideCase> {};

std::string with(std::string s, const std::string& letter) {
    for (std::size_t i = s.find('N'); i != std::string::npos; i = s.find('N', i + letter.size()))
        s.replace(i, 1, letter);
    return s;
}

TEST_P(WideLetters, LayOutByColumnsLikeAscii) {
    const auto& c = GetParam();
    auto writes = [](DeviceFile& d, const std::string& letter) {
        d.say(0, 0, with("Name NNNN", letter));
        d.sayNum(0, 8, 1234.5, "####.##"); // gives up its first places
        d.say(1, 0, with("NN", letter));
        d.say(1, 1, "xyz");                // inside the text: after a blank
        d.say(2, 0, with("N   ", letter)); // trailing blanks count as columns
        d.say(2, 3, "y");
        d.say(3, 2, with("  N", letter)); // leading blanks over the end
        d.say(3, 3, "z");
    };
    DeviceFile ascii, wide;
    writes(ascii, "N");
    writes(wide, c.letter);
    ASSERT_EQ(ascii.lines(), (Lines{"Name NNNN  1235", "NN xyz", "N    y", "    N z"}));
    Lines want;
    for (const auto& l : ascii.lines())
        want.push_back(with(l, c.stored));
    EXPECT_EQ(wide.lines(), want);
    EXPECT_EQ(wide.widestLine(), 15);
    EXPECT_EQ(ascii.widestLine(), 15);
}

INSTANTIATE_TEST_SUITE_P(Letters, WideLetters,
                         ::testing::Values(WideCase{"\xC3\x91", "\xC3\x91"},         // Ñ
                                           WideCase{"\xE2\x94\x80", "\xE2\x94\x80"}, // ─
                                           WideCase{"\xF0\x9F\x8C\xBD", "\xF0\x9F\x8C\xBD"},
                                           WideCase{"\xFF", "\xC3\xBF"})); // invalid byte

TEST(DeviceFile, NegativePositionsCountAsZero) {
    DeviceFile d;
    d.say(-3, -2, "a");
    EXPECT_EQ(d.lines(), (Lines{"a"}));
}

TEST(DeviceFile, ControlCharactersCannotSplitALine) {
    DeviceFile d;
    d.say(0, 0, "Corn\r\nSeed\tx");
    EXPECT_EQ(d.lines(), (Lines{"Corn  Seed x"}));
}

TEST(DeviceFile, ClearStartsAfresh) {
    DeviceFile d;
    d.say(3, 0, "x");
    d.clear();
    EXPECT_TRUE(d.empty());
    d.say(0, 0, "y"); // row 0 after clear: no page from before
    EXPECT_EQ(d.lines(), (Lines{"y"}));
    EXPECT_EQ(d.pageStarts(), (std::vector<int>{0}));
}

TEST(DeviceFile, TempfileGoesToTheWorkFolder) {
    tavo::fixture::TempDir dir;
    DeviceFile d;
    d.say(0, 0, "one");
    d.say(2, 1, "two");
    auto file = d.writeTempfile(dir.path());
    EXPECT_EQ(file, dir / "tempfile.txt");
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "one\n\n two\n");
    DeviceFile::eraseTempfile(dir.path());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DeviceFile, TempfileInAMissingFolderIsAnError) {
    tavo::fixture::TempDir dir;
    DeviceFile d;
    d.say(0, 0, "x");
    EXPECT_THROW(d.writeTempfile(dir / "nope"), tavo::DbfError);
}

} // namespace
