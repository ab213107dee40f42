// The rounding rule: halves away from zero on the decimal value, computed
// halves (held a few units of the last binary place off their value)
// included, values that a double tells apart from a half left alone at any
// size; and the store's fixed text follows the same rule.
#include "datasets/rounding.h"

#include "datasets/numtext.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tavo {
namespace {

struct Case {
    const char* what;
    double v;
    int decimals;
    const char* want;
};

// Worked out by hand from the decimal value each figure stands for.
const Case cases[] = {
    // no decimals
    {"-6.5 as typed", -6.5, 0, "-7"},
    {"-0.65 x 10", -0.65 * 10, 0, "-7"},
    {"6.5", 6.5, 0, "7"},
    {"0.5", 0.5, 0, "1"},
    {"-0.5", -0.5, 0, "-1"},
    {"11.25 x 2.8 = 31.5, held 31.499999999999996", 11.25 * 2.8, 0, "32"},
    {"21,598,681.50 exact", 21598681.5, 0, "21598682"},
    {"21,598,681.50 summed a binary unit low", std::nextafter(21598681.5, 0.0), 0, "21598682"},
    {"-21,598,681.50 summed a binary unit low", -std::nextafter(21598681.5, 0.0), 0, "-21598682"},
    {"2.4999999 is below the half", 2.4999999, 0, "2"},
    {"-2.4999999 is below the half", -2.4999999, 0, "-2"},
    {"21598681.4999 is below the half", 21598681.4999, 0, "21598681"},
    {"-0.4 rounds to zero without a sign", -0.4, 0, "0"},
    // two decimals
    {"hours 0.435 + 0.03 = 0.465", 0.435 + 0.03, 2, "0.47"},
    {"hours 3 x 0.155 = 0.465", 3 * 0.155, 2, "0.47"},
    {"0.465 as typed", 0.465, 2, "0.47"},
    {"price x yield 0.75 x 0.74 = 0.555", 0.75 * 0.74, 2, "0.56"},
    {"-0.75 x 0.74", -0.75 * 0.74, 2, "-0.56"},
    {"-195.605 as typed", -195.605, 2, "-195.61"},
    {"-195.605 computed nearer zero", std::nextafter(-195.605, 0.0), 2, "-195.61"},
    {"108.755 - 304.36 = -195.605", 108.755 - 304.36, 2, "-195.61"},
    {"0.30 x 0.75 = 0.225", 0.30 * 0.75, 2, "0.23"},
    {"2.675", 2.675, 2, "2.68"},
    {"1.005", 1.005, 2, "1.01"},
    {"0.5549999 is below the half", 0.5549999, 2, "0.55"},
    {"-0.5549999 is below the half", -0.5549999, 2, "-0.55"},
    {"0.5550001 is above the half", 0.5550001, 2, "0.56"},
    {"0.554 rounds down", 0.554, 2, "0.55"},
    {"-0.004 rounds to zero without a sign", -0.004, 2, "0.00"},
    {"999.995 carries", 999.995, 2, "1000.00"},
    {"21,598,681.505 (9 digits of cents)", 21598681.505, 2, "21598681.51"},
    // four decimals
    {"labour quantity 0.52575", 0.52575, 4, "0.5258"},
    {"0.0701 x 7.5 = 0.52575", 0.0701 * 7.5, 4, "0.5258"},
    {"-0.0701 x 7.5", -0.0701 * 7.5, 4, "-0.5258"},
    {"0.15 x 3.505 = 0.52575", 0.15 * 3.505, 4, "0.5258"},
    {"0.5257499 is below the half", 0.5257499, 4, "0.5257"},
    {"-0.5257499 is below the half", -0.5257499, 4, "-0.5257"},
    {"36072105 usage", 36072105.0, 4, "36072105.0000"},
    {"1.4019 x 0.375 = 0.5257125", 1.4019 * 0.375, 4, "0.5257"},
    // beyond the scaled range: rounded on the decimal text
    {"1e15 dollars and a half cent", 1e15 + 0.5, 0, "1000000000000001"},
    {"1e20", 1e20, 2, "100000000000000000000.00"},
    // a value that a double tells apart from the half goes to the nearer
    // neighbour, however close to the half and however large it is
    {"0.55499999999 is below the half", 0.55499999999, 2, "0.55"},
    {"0.5549999999999 is below the half", 0.5549999999999, 2, "0.55"},
    {"123456789012.45 is no half", 123456789012.45, 0, "123456789012"},
    {"1234567890.1249 is no half", 1234567890.1249, 2, "1234567890.12"},
    {"1234.004999999 is no half", 1234.004999999, 2, "1234.00"},
    {"12345678.00499 is no half", 12345678.00499, 2, "12345678.00"},
    {"-12345678.00499 is no half", -12345678.00499, 2, "-12345678.00"},
    {"1234567890.499 is no half", 1234567890.499, 0, "1234567890"},
    {"12.10 x 1234.5678 x 1873.6711 = 27989405.494992018", 12.10 * (1234.5678 * 1873.6711), 2, "27989405.49"},
    {"1234.5678 x 1873.7264 = 2313242.27944992", 1234.5678 * 1873.7264, 4, "2313242.2794"},
    {"99999999999.9949 is no half", 99999999999.9949, 2, "99999999999.99"},
    {"99999999999.995 carries", 99999999999.995, 2, "100000000000.00"},
    {"-99999999999.995 carries", -99999999999.995, 2, "-100000000000.00"},
};

class RoundingTable : public ::testing::TestWithParam<Case> {};

TEST_P(RoundingTable, RoundsHalvesAwayFromZeroOnTheDecimalValue) {
    const Case& c = GetParam();
    const DecimalDigits d = round_digits(c.v, c.decimals);
    EXPECT_EQ(d.text(), c.want) << c.what;
    EXPECT_EQ(fixedtext(c.v, c.decimals).value_or("?"), c.want) << c.what;
    // The value agrees with the text: the double nearest to it.
    const std::string want = c.want;
    double parsed = 0;
    std::from_chars(want.data(), want.data() + want.size(), parsed);
    const double r = round_half_away(c.v, c.decimals);
    EXPECT_EQ(r, parsed) << c.what;
    EXPECT_FALSE(r == 0 && std::signbit(r)) << c.what << ": no negative zero";
    // round_units: the same digits as one number, or -1 for a value too
    // large to scale (at or above 2^44 units of the last kept place).
    std::string digits;
    for (char ch : want)
        if (ch >= '0' && ch <= '9')
            digits += ch;
    const long long units = round_units(c.v, c.decimals);
    if (units >= 0)
        EXPECT_EQ(units, std::stoll(digits)) << c.what;
    else
        EXPECT_GE(std::fabs(c.v) * std::pow(10.0, c.decimals), 17592186044416.0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundingTable, ::testing::ValuesIn(cases));

TEST(Rounding, NegativesAreSymmetric) {
    // Halves computed in many ways at every number of decimals: the
    // negative rounds to exactly the negative of the positive.
    for (int d : {0, 1, 2, 3, 4, 6, 8})
        for (int k = 0; k < 2000; ++k) {
            const double v = (k + 0.5) / std::pow(10.0, d) * 1.0000000000001;
            EXPECT_EQ(round_digits(-v, d).text(), "-" + round_digits(v, d).text()) << v << " at " << d;
            EXPECT_EQ(round_half_away(-v, d), -round_half_away(v, d)) << v << " at " << d;
        }
}

TEST(Rounding, EveryComputedHalfOfCentsGoesUp) {
    // n + 0.5 cents reached as a product of a price and a quantity whose
    // decimal product is exactly that half: 0.01 x (2n + 1) x 0.5.
    int wrong = 0;
    for (int n = 0; n < 100000; ++n) {
        const double v = (0.01 * (2 * n + 1)) * 0.5; // (n + 0.5) cents
        if (round_half_away(v, 2) * 100 < n + 0.9)
            ++wrong;
        if (round_digits(v, 2).text() != fixedtext((n + 1) / 100.0, 2))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// The double cannot tell a value within a few units of its last binary
// place from the half it stands for (a product of three typed figures is
// rarely more than two units off); beyond four units it can, and the value
// goes to its nearer neighbour. Halves held exactly: 6.5, 1073741824.5
// (2^30 + 1/2), 0.375 at two decimals and 1073741.8245 at three, each with
// the same last binary place on both sides.
TEST(Rounding, FourUnitsOfTheLastBinaryPlaceMakeAHalf) {
    struct Half {
        double h;
        int decimals;
        const char* up;
        const char* down;
    };
    const Half halves[] = {{6.5, 0, "7", "6"},
                           {1073741824.5, 0, "1073741825", "1073741824"},
                           {0.375, 2, "0.38", "0.37"},
                           {1073741.8125, 3, "1073741.813", "1073741.812"}};
    for (const Half& c : halves) {
        double v = c.h;
        for (int units = 0; units <= 6; ++units) {
            const std::string want = units <= 4 ? c.up : c.down;
            EXPECT_EQ(round_digits(v, c.decimals).text(), want) << c.h << " less " << units << " units";
            EXPECT_EQ(round_digits(-v, c.decimals).text(), "-" + want)
                << -c.h << " less " << units << " units";
            v = std::nextafter(v, 0.0);
        }
        // Above the half every value goes up.
        EXPECT_EQ(round_digits(std::nextafter(c.h, 1e300), c.decimals).text(), c.up) << c.h;
    }
}

TEST(Rounding, NotFinite) {
    EXPECT_EQ(round_units(std::numeric_limits<double>::quiet_NaN(), 2), -1);
    EXPECT_EQ(round_units(std::numeric_limits<double>::infinity(), 0), -1);
    EXPECT_TRUE(std::isnan(round_half_away(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_TRUE(std::isinf(round_half_away(-std::numeric_limits<double>::infinity(), 2)));
    EXPECT_FALSE(fixedtext(std::numeric_limits<double>::infinity(), 2).has_value());
}

} // namespace
} // namespace tavo
