// Known answers for the money rounding and the machine cost formulas.
#include "generator/formulas.h"
#include "generator/money.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavo {

struct MoneyCase {
    double in, out;
};

class MoneyRounding : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyRounding, ToTheCentHalvesAwayFromZeroOnTheDecimalValue) {
    EXPECT_DOUBLE_EQ(money(GetParam().in), GetParam().out) << GetParam().in;
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyRounding,
                         ::testing::Values(MoneyCase{1.005, 1.01}, MoneyCase{-2.675, -2.68},
                                           MoneyCase{0.125, 0.13}, MoneyCase{2.675, 2.68},
                                           MoneyCase{-0.125, -0.13}, MoneyCase{0.005, 0.01},
                                           MoneyCase{1.0049, 1.0}, MoneyCase{0.3151045, 0.32},
                                           MoneyCase{9.375, 9.38}, MoneyCase{2.0533333, 2.05},
                                           MoneyCase{0, 0}, MoneyCase{123456.785, 123456.79},
                                           MoneyCase{-1.004, -1.0}, MoneyCase{1234567890.125, 1234567890.13},
                                           // Computed halves: 0.30 an hour x 0.75 hours is held as
                                           // 0.22499999999999998 but stands for 0.225.
                                           MoneyCase{0.3 * 0.75, 0.23}, MoneyCase{-(0.3 * 0.75), -0.23},
                                           MoneyCase{300 * 10 * 0.01 / 100 * 0.75, 0.23},
                                           // Close to a half but not one.
                                           MoneyCase{0.2249999999, 0.22}, MoneyCase{0.2250000001, 0.23},
                                           // Large amounts that a double tells apart from the half.
                                           MoneyCase{12345678901.4449, 12345678901.44},
                                           MoneyCase{-12345678901.4449, -12345678901.44}));

// 2,159,868.15 added up ten times, as a plan of ten budgets sums it: held
// as 21598681.499999996 though it stands for 21,598,681.50.
static double summed_ten(double v) {
    double s = 0;
    for (int i = 0; i < 10; ++i)
        s += v;
    return s;
}

// The places the generator rounds besides cents: whole dollars (residual
// usage), and the four decimals of quantities, on the products and sums that
// lines compute.
TEST(Roundto, ComputedHalvesAtNoneAndFourDecimals) {
    struct Case {
        double in;
        int decimals;
        double out;
    };
    // clang-format off
    const Case cases[] = {
        {-6.5, 0, -7}, {-0.65 * 10, 0, -7}, {6.5, 0, 7}, {2.4999999, 0, 2},
        {summed_ten(2159868.15), 0, 21598682},
        {-195.6049999, 0, -196}, {0.5, 0, 1}, {-0.4, 0, 0},
        {0.0701 * 7.5, 4, 0.5258}, {-(0.0701 * 7.5), 4, -0.5258}, {0.52575, 4, 0.5258},
        {0.5257499, 4, 0.5257}, {36072105.00005, 4, 36072105.0001},
    };
    // clang-format on
    ASSERT_LT(summed_ten(2159868.15), 21598681.5); // the sum really lies below the half
    for (const Case& c : cases) {
        EXPECT_EQ(roundto(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
        EXPECT_FALSE(std::signbit(roundto(c.in, c.decimals)) && c.out == 0) << c.in;
    }
}

TEST(Money, WholeDollarsAndNonFiniteValues) {
    EXPECT_DOUBLE_EQ(roundto(2.5, 0), 3);
    EXPECT_DOUBLE_EQ(roundto(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(roundto(1.49, 0), 1);
    EXPECT_DOUBLE_EQ(roundto(0.5 * 4.9, 0), 2);    // 2.45
    EXPECT_DOUBLE_EQ(roundto(11.25 * 2.8, 0), 32); // 31.499999999999996 stands for 31.5
    EXPECT_TRUE(std::isnan(money(NAN)));
    EXPECT_TRUE(std::isinf(money(INFINITY)));
}

TEST(Money, SumsAndDifferencesInExactCents) {
    // 0.10 + 0.20 is held as 0.30000000000000004; in cents it is 0.30.
    EXPECT_EQ(add_money(0.10, 0.20), 0.30);
    EXPECT_EQ(sub_money(0.30, 0.10), 0.20);
    EXPECT_EQ(cents_of(-2.675), -268); // -267.49999999999997 cents: the nearest whole cent
    EXPECT_EQ(cents_of(21598681.499999996), 2159868150);
    EXPECT_EQ(of_cents(2159868150), 21598681.5);
    EXPECT_EQ(in_cents(21598681.499999996), 21598681.5);
    EXPECT_EQ(in_cents(-0.1 - 0.2), -0.3);
    EXPECT_FALSE(std::signbit(sub_money(0.1, 0.1)));
    // Past the limit, or not finite: added as they are.
    EXPECT_EQ(add_money(5e13, 0.01), 5e13 + 0.01);
    EXPECT_TRUE(std::isnan(add_money(NAN, 1)));
    EXPECT_TRUE(std::isinf(sub_money(1, INFINITY)));
    EXPECT_EQ(in_cents(1e300), 1e300);
    // Ten thousand amounts of a cent and a third of a dollar add up exactly.
    double plain = 0, exact = 0;
    for (int i = 0; i < 10000; ++i) {
        plain += 0.34;
        exact = add_money(exact, 0.34);
    }
    EXPECT_EQ(exact, 3400.0);
    EXPECT_NE(plain, 3400.0);
}

TEST(Formulas, OwnedImplementKnownAnswers) {
    // P 900, S 10, R 60, L 5, U 200, i 0.08.
    EXPECT_NEAR(crf(0.08, 5), 0.2504565, 1e-7);
    EXPECT_NEAR(annual_cr(900, 10, 0.08, 5), 210.0697, 1e-4);
    EXPECT_NEAR(cr_hr(900, 10, 0.08, 5, 200), 1.0503486, 1e-7);
    EXPECT_DOUBLE_EQ(rm_owned_hr(900, 60, 5, 200), 0.54);
    // For 0.3 hours the line carries 0.32 capital recovery and 0.16 repair.
    EXPECT_DOUBLE_EQ(money(cr_hr(900, 10, 0.08, 5, 200) * 0.3), 0.32);
    EXPECT_DOUBLE_EQ(money(rm_owned_hr(900, 60, 5, 200) * 0.3), 0.16);
}

TEST(Formulas, CapitalRecoveryFactorEdges) {
    EXPECT_DOUBLE_EQ(crf(0, 5), 0.2);  // no interest: 1/n, never NaN
    EXPECT_DOUBLE_EQ(crf(0.08, 0), 0); // no years
    EXPECT_DOUBLE_EQ(crf(0.08, -3), 0);
    EXPECT_NEAR(crf(0.08, 10), 0.1490295, 1e-7);
    EXPECT_DOUBLE_EQ(annual_cr(900, 10, 0, 5), 162); // 810 / 5
    EXPECT_FALSE(std::isnan(cr_hr(900, 10, 0, 5, 200)));
}

TEST(Formulas, DivisionsByZeroGiveZero) {
    EXPECT_DOUBLE_EQ(rm_owned_hr(900, 60, 0, 200), 0);
    EXPECT_DOUBLE_EQ(rm_owned_hr(900, 60, 5, 0), 0);
    EXPECT_DOUBLE_EQ(rm_leased_hr(300, 10, 0), 0);
    EXPECT_DOUBLE_EQ(lease_hr(300, 0), 0);
    EXPECT_DOUBLE_EQ(cr_hr(900, 10, 0.08, 0, 200), 0);
    EXPECT_DOUBLE_EQ(cr_hr(900, 10, 0.08, 5, 0), 0);
    EXPECT_DOUBLE_EQ(rm_leased_hr(300, 10, 100), 0.30);
    EXPECT_DOUBLE_EQ(lease_hr(300, 100), 3.00);
}

TEST(Formulas, InterestOnOperatingCapital) {
    EXPECT_DOUBLE_EQ(line_interest(100.00, 0.08, 0.5), 4.00);
    EXPECT_DOUBLE_EQ(line_interest(100.00, 0.08, 10.0 / 12), 6.67);
    EXPECT_DOUBLE_EQ(line_interest(30.80, 0.08, 10.0 / 12), 2.05);
}

} // namespace tavo
