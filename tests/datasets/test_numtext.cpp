// Numeric text, references and the budget key.
#include "datasets/numtext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavo {
namespace {

// Pins down the conversions between numbers and field text: numval and numtext for plain values,
// reftext and refnum for record references, budkey and budnumber for the four-character budget
// key. Many checks run a table of cases through one function. Failure has two forms: numtext and
// budkey return an empty optional, while numval, refnum and budnumber fall back to 0.
struct ValCase {
    const char* text;
    double value;
};

TEST(Numval, LeadingNumberOfText) {
    // Reading stops at the first character that cannot continue the number: "1,200" gives 1, and
    // "1e5" gives 1 because exponents are not read.
    const ValCase cases[] = {
        {"  12.5ab", 12.5},   {"1,200", 1.0},     {"abc", 0.0}, {"-.5", -0.5},  {"", 0.0},
        {"        ", 0.0},    {" 7", 7.0},        {"07", 7.0},  {"1.2.3", 1.2}, {"-", 0.0},
        {".", 0.0},           {"+3", 3.0},        {"5.", 5.0},  {"1e5", 1.0},   {"12 34", 12.0},
        {"0.33333", 0.33333}, {"-12.25", -12.25}, {"$5", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(numval(c.text), c.value) << '"' << c.text << '"';
}

struct TextCase {
    double value;
    int decimals;
    int width;
    const char* text;
};

// Decimals are applied first, then the text is cut to the width: 1234567.891 with 2 decimals is
// "1234567.89", ten characters, and width 9 leaves "1234567.8". A point left at the end goes too,
// so 1234567.00 in 8 becomes "1234567".
TEST(Numtext, FixedDecimalsCutOnlyInTheDecimals) {
    // clang-format off
    const TextCase cases[] = {
        {1.0 / 3.0, 5, 10, "0.33333"},    // one third with five decimals
        {1.0 / 3.0, 10, 8, "0.333333"},   // keeps its first eight characters
        {2.0 / 3.0, 10, 8, "0.666666"},   // cut, not rounded, like the field
        {12.5, 2, 8, "12.50"},
        {1234567.0, 2, 8, "1234567"},     // decimals and point dropped to fit
        {1234567.891, 2, 9, "1234567.8"},
        {-0.5, 2, 8, "-0.50"},
        {-0.001, 2, 8, "0.00"},           // no "-0.00"
        {0.0, 0, 4, "0"},
        {150.0, 0, 4, "150"},
        {7.6, 0, 4, "8"},                 // zero decimals rounds
    };
    // clang-format on
    for (const auto& c : cases) {
        auto t = numtext(c.value, c.decimals, c.width);
        // Guards the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(t.has_value()) << c.value;
        EXPECT_EQ(*t, c.text) << c.value << " dec " << c.decimals << " width " << c.width;
    }
}

TEST(Numtext, IntegerDigitsThatDoNotFitAreAnError) {
    EXPECT_FALSE(numtext(123456789.0, 2, 8).has_value());
    // Seven digits and the minus sign need eight characters, one more than the width.
    EXPECT_FALSE(numtext(-1234567.0, 0, 7).has_value()); // sign counts
    EXPECT_FALSE(numtext(1e300, 2, 20).has_value());
    EXPECT_FALSE(numtext(std::nan(""), 2, 8).has_value());
    EXPECT_FALSE(numtext(INFINITY, 2, 8).has_value());
    // The limit itself: eight digits fill width 8 once point and decimals are dropped.
    ASSERT_TRUE(numtext(12345678.0, 2, 8).has_value());
    EXPECT_EQ(*numtext(12345678.0, 2, 8), "12345678");
}

TEST(Reference, TextAndNumber) {
    EXPECT_EQ(reftext(12), "12");
    // Zero and negative numbers give empty text, which refnum reads back as 0, so 0 means no
    // reference.
    EXPECT_EQ(reftext(0), "");
    EXPECT_EQ(reftext(-3), "");

    // count is the highest record a reference may name: with 20, "20" is kept and "21" becomes 0.
    // Digits too long for an int also give 0.
    struct Case {
        const char* text;
        int count;
        int rec;
    };
    // clang-format off
    const Case cases[] = {
        {"12  ", 20, 12}, {"", 20, 0},  {"    ", 20, 0}, {"0", 20, 0},   {"-1", 20, 0},
        {"21", 20, 0},    {"20", 20, 20}, {"1", 0, 0},   {" 3", 5, 3},   {"abc", 5, 0},
        {"99999999999999999999", 5, 0}, {"2.7", 5, 2},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(refnum(c.text, c.count), c.rec) << '"' << c.text << '"';
}

TEST(BudgetKey, RightJustifiedInFour) {
    EXPECT_EQ(budkey(7).value(), "   7");
    EXPECT_EQ(budkey(12).value(), "  12");
    EXPECT_EQ(budkey(9999).value(), "9999");
    EXPECT_FALSE(budkey(0).has_value());
    EXPECT_FALSE(budkey(-1).has_value());
    EXPECT_FALSE(budkey(10000).has_value());

    // Text goes through its number, so blanks and leading zeros vanish and every spelling of 7
    // gives one key.
    for (const char* t : {"7", "07", " 7", "7   ", "   7"}) {
        auto k = budkey(std::string_view(t));
        ASSERT_TRUE(k.has_value()) << t;
        EXPECT_EQ(*k, "   7") << t;
    }
    for (const char* t : {"0", "-1", "10000", "", "abc"})
        EXPECT_FALSE(budkey(std::string_view(t)).has_value()) << t;

    EXPECT_EQ(budnumber("   7"), 7);
    // 0 cannot be mistaken for a budget, as budkey refuses it.
    EXPECT_EQ(budnumber("    "), 0);
    EXPECT_EQ(budnumber("   0"), 0);
}

TEST(BudgetKey, LeftJustifiedKeyMatchesNoSearch) {
    // Searches compare the converted key with the stored one as they stand.
    const std::string stored = "7   ";
    // Each spelling converts to "   7", which differs from the stored "7   " although both read as
    // 7.
    for (const char* t : {"7", "07", " 7"})
        EXPECT_NE(*budkey(std::string_view(t)), stored);
}

} // namespace
} // namespace tavo
