// Cash-flow year and interest time.
#include "generator/generate.h"
#include "generator/money.h"
#include "generator/runstate.h"

#include <gtest/gtest.h>

namespace tavo {

namespace {

// Checks how a budget's first and last months set the cash-flow year, and how an operation's month
// then gives its place in that year and its share of a year's interest. getmths leaves begmth and
// endmth in the RunState, and gettime combines them with opmth to set relmth and timeper, so
// getmths has to run first. The last tests carry timeper through to rounded interest amounts and
// call the month helpers directly.
struct MonthCase {
    const char* bcfm;
    const char* eim;
    int begmth, endmth;
    // relative month and months of interest for Jan, Mar, Jun, Aug, Dec, no date
    int rel[6], months[6];
};

AbudRow bud_of(const char* bcfm, const char* eim) {
    AbudRow b;
    // atof turns an empty string into 0, so a blank month reaches getmths as an out-of-range
    // number and takes the default: January for the start, the month before the start for the end.
    b.bcfm = std::atof(bcfm);
    b.eim = std::atof(eim);
    return b;
}

} // namespace

class CashFlowYear : public ::testing::TestWithParam<MonthCase> {};

TEST_P(CashFlowYear, RelativeMonthsAndInterestTime) {
    const MonthCase& c = GetParam();
    RunState st;
    for (int m = 1; m <= 12; ++m)
        st.mt[m] = std::string("JanFebMarAprMayJunJulAugSepOctNovDec").substr((m - 1) * 3, 3);
    getmths(st, bud_of(c.bcfm, c.eim));
    EXPECT_EQ(st.begmth, c.begmth);
    EXPECT_EQ(st.endmth, c.endmth);
    const int months[6] = {1, 3, 6, 8, 12, 0};
    for (int i = 0; i < 6; ++i) {
        st.opmth = months[i];
        gettime(st);
        EXPECT_EQ(st.relmth, c.rel[i]) << "month " << months[i];
        // Interest runs from the operation's month through endmth, both counted: with a year from
        // October to March, December is month 3 and March month 6, so 6 - 3 + 1 = 4 months, or
        // 4/12. Months after endmth get 0.
        EXPECT_DOUBLE_EQ(st.timeper, c.months[i] / 12.0) << "month " << months[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CashFlowYear,
    ::testing::Values(MonthCase{"", "", 1, 12, {1, 3, 6, 8, 12, 12}, {12, 10, 7, 5, 1, 1}},
                      MonthCase{"3", "", 3, 2, {11, 1, 4, 6, 10, 10}, {2, 12, 9, 7, 3, 3}},
                      MonthCase{"1", "6", 1, 6, {1, 3, 6, 8, 12, 12}, {6, 4, 1, 0, 0, 0}},
                      MonthCase{"10", "3", 10, 3, {4, 6, 9, 11, 3, 3}, {3, 1, 0, 0, 4, 4}},
                      MonthCase{"5", "5", 5, 5, {9, 11, 2, 4, 8, 8}, {0, 0, 0, 0, 0, 0}},
                      MonthCase{"13", "", 1, 12, {1, 3, 6, 8, 12, 12}, {12, 10, 7, 5, 1, 1}},
                      MonthCase{"0", "13", 1, 12, {1, 3, 6, 8, 12, 12}, {12, 10, 7, 5, 1, 1}},
                      // The integer part of the month is taken before the 1..12 test.
                      MonthCase{"3.7", "2.9", 3, 2, {11, 1, 4, 6, 10, 10}, {2, 12, 9, 7, 3, 3}},
                      MonthCase{"0.5", "12.5", 1, 12, {1, 3, 6, 8, 12, 12}, {12, 10, 7, 5, 1, 1}}));

TEST(CashFlowYear, MonthHeadsStartAtTheCashFlowMonth) {
    RunState st;
    // The empty entry at 0 lets calendar month numbers index the names directly.
    const char* n[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= 12; ++m)
        st.mt[m] = n[m];
    getmths(st, bud_of("10", ""));
    EXPECT_EQ(st.mth[1], "Oct");
    EXPECT_EQ(st.mth[3], "Dec");
    EXPECT_EQ(st.mth[4], "Jan");
    EXPECT_EQ(st.mth[12], "Sep");
    EXPECT_EQ(st.endmth, 9);
}

TEST(Interest, HandComputedCases) {
    RunState st;
    st.shtint = 0.08;
    // Defaults, a March operation: 10 months.
    getmths(st, bud_of("", ""));
    st.opmth = 3;
    gettime(st);
    EXPECT_DOUBLE_EQ(money(100.00 * st.shtint * st.timeper), 6.67);
    // bcfm 10, eim 3, December: 4 months.
    getmths(st, bud_of("10", "3"));
    st.opmth = 12;
    gettime(st);
    EXPECT_DOUBLE_EQ(money(100.00 * st.shtint * st.timeper), 2.67);
    // bcfm = eim: no interest at all.
    getmths(st, bud_of("7", "7"));
    // Month 7 matters here: counting both ends would give it one month, yet equal start and end
    // months must give 0.
    for (int m = 0; m <= 12; ++m) {
        st.opmth = m;
        gettime(st);
        EXPECT_DOUBLE_EQ(st.timeper, 0) << m;
    }
}

TEST(Months, LabelsAndRelativeMonth) {
    EXPECT_EQ(monthlabel(Date{2024, 3, 15}), "Mar");
    EXPECT_EQ(monthlabel(Date{}), "");
    // March lies before the October start, so it wraps: 3 - 10 + 12 + 1 = 6.
    EXPECT_EQ(relmonth(3, 10), 6); // October start, sale in March
    EXPECT_EQ(relmonth(10, 10), 1);
    EXPECT_EQ(relmonth(0, 1), 12); // no date lands on December
}

} // namespace tavo
