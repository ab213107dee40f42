// Pictures of printed numbers: rounding, alignment, sign, separators, overflow.
#include "reports/picture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>

namespace {

struct PicCase {
    double v;
    const char* pic;
    const char* want;
};

// A case names itself by its value and picture, in test names and messages.
// The value is shown to the last binary digit, so computed halves that
// stand one unit either side of a half keep apart.
void PrintTo(const PicCase& c, std::ostream* os) { *os << std::setprecision(17) << c.v << " as " << c.pic; }

class PictureTable : public ::testing::TestWithParam<PicCase> {};

TEST_P(PictureTable, PrintsAsWorkedOut) {
    const auto& c = GetParam();
    EXPECT_EQ(tavo::picture(c.v, c.pic), c.want) << c.v << " through " << c.pic;
}

// The printers print every figure into one buffer: what a wider figure
// left there must not show through.
TEST_P(PictureTable, PrintsTheSameIntoAReusedBuffer) {
    const auto& c = GetParam();
    std::string out;
    tavo::picture_into(out, -123456789.25, "###,###,###,###.####");
    tavo::picture_into(out, c.v, c.pic);
    EXPECT_EQ(out, c.want) << c.v << " through " << c.pic;
}

// A Picture scanned once prints what its text prints, also written over a
// buffer of the printer's own, and counts zero as its text does.
TEST_P(PictureTable, PrintsTheSameThroughAScannedPicture) {
    const auto& c = GetParam();
    const tavo::Picture pic(c.pic);
    std::string out = "x";
    tavo::picture_into(out, c.v, pic);
    EXPECT_EQ(out, c.want) << c.v << " through " << c.pic;
    std::string row = "[" + std::string(pic.size(), '?') + "]";
    tavo::picture_to(row.data() + 1, c.v, pic);
    EXPECT_EQ(row, "[" + std::string(c.want) + "]") << c.v << " through " << c.pic;
    EXPECT_EQ(tavo::nonzero_printed(c.v, pic), tavo::nonzero_printed(c.v, c.pic))
        << c.v << " through " << c.pic;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureTable,
    ::testing::Values(
        PicCase{1234.5, "#####.##", " 1234.50"},
        PicCase{5280, "###,###,###", "      5,280"},
        PicCase{0, "#####.##", "    0.00"},
        PicCase{-0.5, "#####.##", "   -0.50"},
        PicCase{-0.004, "#####.##", "    0.00"},       // never "-0.00"
        PicCase{2.675, "#.##", "2.68"},                // shortest decimal, half away
        PicCase{1.005, "#.##", "1.01"},
        PicCase{0.125, "#.##", "0.13"},
        PicCase{-2.5, "###", " -3"},
        PicCase{0.5, "#########", "        1"},
        PicCase{123456, "####.##", " 123456"},         // decimals dropped
        PicCase{12345678, "####.##", "*******"},       // then stars
        PicCase{999.996, "###.##", "  1000"},          // rounding carries past the width
        PicCase{-1234567, "###,###,###", " -1,234,567"},
        PicCase{-123, "###,###", "   -123"},           // sign on a separator's place
        PicCase{999, "#,###", "  999"},                // separator only between digits
        PicCase{1234.5, "#,###.#", "1,234.5"},
        PicCase{1234567, "###,###", "1234567"},        // too wide with separators
        PicCase{-12, "##", "**"},
        PicCase{-0.5, "#.##", "-.50"},                 // no room for the leading zero
        PicCase{1e20, "#####", "*****"},
        // too large to scale: rounded on its decimal text
        PicCase{1e15, "####################.##", "    1000000000000000.00"},
        PicCase{-1e15, "####################.##", "   -1000000000000000.00"},
        PicCase{7, "#", "7"}));
// clang-format on

// 2,159,868.15 added up ten times, as a plan of ten budgets sums it: held
// as 21598681.499999996 though it stands for 21,598,681.50.
double summed_ten(double v) {
    double s = 0;
    for (int i = 0; i < 10; ++i)
        s += v;
    return s;
}

// Halves of the last printed place, as the report tables compute them,
// through pictures of 0, 2 and 4 decimals; worked out from the decimal
// value each figure stands for.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ComputedHalves, PictureTable,
    ::testing::Values(
        // no decimals
        PicCase{-6.5, "#######", "     -7"},
        PicCase{-0.65 * 10, "#######", "     -7"},
        PicCase{6.5, "#######", "      7"},
        PicCase{summed_ten(2159868.15), "###,###,###", " 21,598,682"},
        PicCase{-(summed_ten(2159868.15)), "###,###,###", "-21,598,682"},
        PicCase{21598681.4999, "###,###,###", " 21,598,681"}, // off the half
        PicCase{2.4999999, "#######", "      2"},
        // two decimals
        PicCase{0.435 + 0.03, "####.##", "   0.47"},   // a sum of hours, 0.46499999999999997
        PicCase{0.75 * 0.74, "####.##", "   0.56"},   // price x yield
        PicCase{-(0.75 * 0.74), "####.##", "  -0.56"},
        PicCase{108.755 - 304.36, "######.##", "  -195.61"},
        PicCase{-195.605, "######.##", "  -195.61"},
        PicCase{0.5549999, "####.##", "   0.55"},    // just off the half: not pushed up
        PicCase{-0.5549999, "####.##", "  -0.55"},
        // four decimals
        PicCase{0.0701 * 7.5, "#####.####", "    0.5258"}, // 0.5257499999999999
        PicCase{-(0.0701 * 7.5), "#####.####", "   -0.5258"},
        PicCase{0.52575, "#####.####", "    0.5258"},
        PicCase{0.5257499, "#####.####", "    0.5257"},
        // too wide: separators go before decimals
        PicCase{1234567.5, "###,###.##", "1234567.50"},
        PicCase{-123456.785, "###,###.##", "-123456.79"}));
// clang-format on

TEST(Picture, NotFiniteFillsWithStars) {
    EXPECT_EQ(tavo::picture(std::numeric_limits<double>::quiet_NaN(), "##.#"), "****");
    EXPECT_EQ(tavo::picture(std::numeric_limits<double>::infinity(), "###"), "***");
}

TEST(Picture, NonZeroAsPrinted) {
    EXPECT_FALSE(tavo::nonzero_printed(0.004, "#.##"));
    EXPECT_FALSE(tavo::nonzero_printed(-0.004, "#.##"));
    EXPECT_FALSE(tavo::nonzero_printed(0, "###"));
    EXPECT_TRUE(tavo::nonzero_printed(0.005, "#.##"));
    EXPECT_TRUE(tavo::nonzero_printed(0.5, "###")); // rounds to 1
    EXPECT_FALSE(tavo::nonzero_printed(0.49, "###"));
    EXPECT_EQ(tavo::picture_nz(0.004, "##.##"), "     ");
    EXPECT_EQ(tavo::picture_nz(3, "##.##"), " 3.00");
}

TEST(Picture, ScannedOnceIntoItsParts) {
    static constexpr tavo::Picture money{"###,###.##"};
    static_assert(money.dot() == 7 && money.decimals() == 2 && money.wholeDigits() && money.plain());
    EXPECT_FALSE(tavo::Picture("##\t#").plain());
    EXPECT_FALSE(tavo::Picture("\xC3\x91##.#").plain());
    EXPECT_FALSE(tavo::Picture("#\x7F").plain());
    EXPECT_TRUE(tavo::Picture("~ #").plain());
    const struct {
        const char* pic;
        std::size_t dot;
        int decimals;
        bool wholeDigits;
    } cases[] = {
        {"#####", std::string_view::npos, 0, true},
        {".##", 0, 2, false},
        {",,.#", 2, 1, false},
        {"##.#.#", 2, 2, true}, // the first "." counts
        {"", std::string_view::npos, 0, false},
    };
    for (const auto& c : cases) {
        const tavo::Picture p(c.pic);
        EXPECT_EQ(p.dot(), c.dot) << c.pic;
        EXPECT_EQ(p.decimals(), c.decimals) << c.pic;
        EXPECT_EQ(p.wholeDigits(), c.wholeDigits) << c.pic;
        EXPECT_EQ(p.size(), std::string_view(c.pic).size()) << c.pic;
    }
}

// The printers' "only when not zero", through a scanned picture.
TEST(Picture, ScannedPictureZeroAsPrinted) {
    // clang-format off
    const struct {
        double v;
        const char* pic;
        bool printed;
    } cases[] = {
        {0.004, "#.##", false},     {-0.004, "#.##", false},    {0, "###", false},
        {0.49, "###", false},       {-0.0049999999, "#####.##", false},
        {0.005, "#.##", true},      {-0.005, "##.##", true},    {0.5, "###", true},
        {1e15, "####.##", true},    {-1e13, "###,###,###,###,###.##", true},
        {std::numeric_limits<double>::quiet_NaN(), "##.#", true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(tavo::nonzero_printed(c.v, tavo::Picture(c.pic)), c.printed) << c.v << " through " << c.pic;
}

TEST(Picture, RoundHalf) {
    EXPECT_DOUBLE_EQ(tavo::round_half(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(tavo::round_half(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(tavo::round_half(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(tavo::round_half(-0.004, 2), 0.0);
    EXPECT_FALSE(std::signbit(tavo::round_half(-0.004, 2)));
    EXPECT_DOUBLE_EQ(tavo::round_half(0.75 * 0.74, 2), 0.56);
    EXPECT_DOUBLE_EQ(tavo::round_half(0.0701 * 7.5, 4), 0.5258);
    EXPECT_DOUBLE_EQ(tavo::round_half(0.5549999, 2), 0.55);
}

TEST(Picture, IgnoresTheUsersLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_NUMERIC, "C.UTF-8");
    EXPECT_EQ(tavo::picture(1234.5, "#,###.##"), "1,234.50");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
