// The machine and single durable cost reports, against figures worked out by
// hand (intermediate rate 8 %, so i = 0.08).
//
// Capital recovery factors: CRF(0.08, 5) = 0.250456455, CRF(0.08, 10) =
// 0.149029489, CRF(0.08, 20) = 0.101852209.
#include "test_inrep_fixture.h"

#include "generator/costhour.h"

#include <cmath>

namespace tavo::inreptest {
namespace {

// A null entry stands for a rule of underscores, which heading() draws at the report's width,
// while the closing empty string is a real blank line. The eight entries fill rows 0 to 7 of a
// page, so the first item lands on row 8.
const char* const trac_head[] = {
    "Table 3.  Tractors/Harvesters: estimated purchase price, annual use, useful life, fuel use,",
    "          and direct and fixed cost per hour, Lake County",
    nullptr,
    "                                  Purchase Annual Useful   Fuel  Labor  Fuel  R&M   Total  Fixed  Total",
    "Item Name              Size          Price    Use   Life    Use                    Direct          Cost",
    nullptr,
    "                                   dollars  hours  years gal/hr  ----------------$/hour----------------",
    ""};

// Taking the array by reference with its size fixed at 8 makes a head of another length fail to
// compile, rather than shift the rows the tests count on.
Lines heading(const char* const (&h)[8], int width) {
    Lines l;
    // The test is for a null pointer and not for an empty string: "" passes through as a blank
    // line, and nullptr becomes the rule.
    for (const char* t : h)
        l.push_back(t ? t : underscores(width));
    return l;
}

// These four closing lines are the "+ 4" in the paging test's line count, with the rule first and
// "Notes:" second.
Lines notes(int width, const char* a, const char* b) { return {underscores(width), "Notes:", a, b}; }

// The left part is taken by value and extended, so a caller's own list stays unchanged and calls
// can be nested to chain head, body and notes.
Lines join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order of adding matters: the implements test refers to tractors by record number, and its
// tracnum 1 must find Big tractor. New rows belong at the end, and fewer than nine in all, since
// that test also uses 9 as a number without a tractor.
void add_tractors(InrepSet& s) {
    // clang-format off
    // Purchase 900, salvage 10 %, life 10, use 100, repair 100 %: the
    // known-answer tractor.
    s.add("tractors", {{"name", "Big tractor"}, {"size", "150"}, {"torpu", "1"},
                       {"purprice", "900"}, {"ftcode", "DI"}, {"fcrate", "5"}, {"ltcode", "1"},
                       {"lmult", "1.2"}, {"svrate", "10"}, {"rmrate", "100"}, {"uselife", "10"},
                       {"annuse", "100"}, {"oorl", "1"}, {"disptrac", "Y"}});
    // Leased, priced as owned from its purchase fields (price 0); LP gas;
    // driver labor type 3 is marked deleted but still reached.
    s.add("tractors", {{"name", "Leased LP"}, {"size", "80"}, {"torpu", "1"}, {"purprice", "0"},
                       {"ftcode", "LP"}, {"fcrate", "4"}, {"ltcode", "3"}, {"lmult", "1"},
                       {"svrate", "0"}, {"rmrate", "50"}, {"uselife", "5"}, {"annuse", "200"},
                       {"oorl", "2"}, {"leaseamt", "3000"}, {"lrmrate", "10"},
                       {"leasetime", "100"}, {"disptrac", "Y"}});
    // The N flag must keep this row out of the printed body. The next row starts with a small
    // letter so that the expected order, alpha before Big tractor, shows sorting by name without
    // regard to case; plain byte order would put it last.
    s.add("tractors", {{"name", "Hidden"}, {"size", "10"}, {"purprice", "5"}, {"disptrac", "N"}});
    // No useful life or use, unknown fuel code, no labor type.
    s.add("tractors", {{"name", "alpha"}, {"size", "40"}, {"purprice", "20000"}, {"ftcode", "XX"},
                       {"fcrate", "3"}, {"ltcode", ""}, {"svrate", "0"}, {"rmrate", "0"},
                       {"uselife", "0"}, {"annuse", "0"}, {"oorl", "1"}, {"disptrac", "Y"}});
    // clang-format on
}

// Calls the cost function directly, with no tables or printing, so a failure here points at the
// arithmetic. TractorsPerHour then expects the same machine's figures rounded to cents in the
// report.
TEST(InrepCost, KnownAnswerTractor) {
    AppxValues v;
    // Rates are whole percentages, here and in svrate and rmrate: 8 means i = 0.08.
    v.intint = 8;
    v.prdi = 2.5;
    CostMachine t;
    // Salvage is 10 % of 900 = 90, so 810 is recovered over ten years and 90 only bears interest:
    // 810 x 0.149029489 + 90 x 0.08 = 127.9139 per year.
    t.purprice = 900, t.svrate = 10, t.uselife = 10, t.annuse = 100, t.rmrate = 100;
    // Fuel index 0 goes with the diesel price prdi set above, giving 2.5 x 5 = 12.50 per hour. The
    // wage is set directly, so no labor table is needed.
    t.fuel = 0, t.fcrate = 5, t.wage = 15, t.lmult = 1.2;
    const TracApxCost c = tracapx_cost(t, v);
    // The cost function returns fixed cost per hour, so it is multiplied by the 100 hours of
    // annual use to compare with the yearly figure. The tolerance is wider than for the other
    // parts because the expected value comes from a rounded recovery factor.
    EXPECT_NEAR(c.fixed * 100, 127.913886, 1e-5); // fixed cost per year
    // 900 x 100 % spread over 10 x 100 hours of life.
    EXPECT_NEAR(c.rm, 0.90, 1e-12);
    EXPECT_NEAR(c.labor, 15.0, 1e-12); // the multiplier is not applied
    EXPECT_NEAR(c.fuel, 12.5, 1e-12);
    // 15.00 + 12.50 + 0.90; fixed cost joins only in the total, 28.40 + 1.279139.
    EXPECT_NEAR(c.direct, 28.4, 1e-12);
    EXPECT_NEAR(c.total, 29.679139, 1e-5);
}

// Runs the add_tractors rows through table reading, sorting and printing. alpha has a fuel rate of
// 3 but an unknown fuel code, so its fuel cost is 0, and its price of 20,000 yields no repair or
// fixed cost without life and use. Leased LP gets 9.00 of labor through the deleted labor row, and
// its lease amount of 3000 does not enter the costs.
TEST(InrepCost, TractorsPerHour) {
    InrepSet s;
    add_param(s);
    add_labor(s);
    add_tractors(s);
    // The rows must all be added before open(), which hands back the data the report is printed
    // from.
    const AppxData d = s.open();
    // clang-format off
    const Lines body = {
        cols({{0, "alpha"}, {23, "40"}, {33, "   20,000"}, {42, "      0"}, {49, "      0"},
              {56, "   3.00"}, {63, "   0.00"}, {70, "  0.00"}, {76, "  0.00"}, {82, "   0.00"},
              {89, "   0.00"}, {96, "   0.00"}}),
        cols({{0, "Big tractor"}, {23, "150"}, {33, "      900"}, {42, "    100"},
              {49, "     10"}, {56, "   5.00"}, {63, "  15.00"}, {70, " 12.50"}, {76, "  0.90"},
              {82, "  28.40"}, {89, "   1.28"}, {96, "  29.68"}}),
        cols({{0, "Leased LP"}, {23, "80"}, {33, "        0"}, {42, "    200"}, {49, "      5"},
              {56, "   4.00"}, {63, "   9.00"}, {70, "  6.00"}, {76, "  0.00"}, {82, "  15.00"},
              {89, "   0.00"}, {96, "  15.00"}}),
    };
    // clang-format on
    const Lines want = join(join(heading(trac_head, 103), body),
                            notes(103, "Labor: Includes allocated labor from power unit.",
                                  "Total Direct: Does not include interest on operating capital."));
    // The first argument of print_row picks the report and the last is the number printed after
    // "Table"; they are equal here, but the paging test passes different ones.
    EXPECT_TRUE(same_lines(lines_of(print_row(3, d, 3)), want));
}

// Hourly costs are multiplied by perfrate, in hours per acre, to give costs per acre. Unlike the
// tractor report, this one applies the driver's labor multiplier. Swather: (15 x 0 + 15 x 1) x
// 0.25 = 3.75, with no fuel code and no price, so labor is its whole cost.
TEST(InrepCost, SelfPropelledPerAcre) {
    InrepSet s;
    add_param(s);
    add_labor(s);
    // clang-format off
    s.add("selfpros", {{"name", "Sprayer"}, {"size", "60 ft"}, {"purprice", "1000"},
                       {"perfrate", "0.5"}, {"ftcode", "GA"}, {"fcrate", "2"}, {"ltcode", "1"},
                       {"lmult", "1.2"}, {"addltcod", "2"}, {"addlab", "2"}, {"svrate", "20"},
                       {"rmrate", "50"}, {"uselife", "5"}, {"annuse", "100"}, {"oorl", "1"},
                       {"dispself", "Y"}});
    // Driver multiplier 0: only the added labor counts.
    s.add("selfpros", {{"name", "Swather"}, {"size", "16 ft"}, {"purprice", "0"},
                       {"perfrate", "0.25"}, {"ftcode", ""}, {"ltcode", "1"}, {"lmult", "0"},
                       {"addltcod", "1"}, {"addlab", "1"}, {"oorl", "2"}, {"dispself", "Y"}});
    // clang-format on
    const AppxData d = s.open();
    // Sprayer: labor (15 x 1.2 + 12.5 x 2) x 0.5 = 21.50; fuel 3.00 x 2 x 0.5
    // = 3.00; repair 1000 x 50 % / (5 x 100) x 0.5 = 0.50; fixed (800 x
    // 0.250456455 + 200 x 0.08) / 100 x 0.5 = 1.0818; total 26.0818.
    // clang-format off
    const Lines want = {
        "Table 4.  Self-propelled machines: estimated purchase price, annual use, useful life, fuel use, performance rate,",
        "          and direct and fixed cost per acre, Lake County",
        underscores(110),
        "                                  Purchase Annual Useful   Fuel   Perf  Labor  Fuel   R&M  Total  Fixed  Total",
        "Item Name              Size          Price    Use   Life    Use   Rate                    Direct          Cost",
        underscores(110),
        "                                   dollars  hours  years gal/hr  hr/ac  ----------------$/acre----------------",
        "",
        cols({{0, "Sprayer"}, {23, "60 ft"}, {33, "    1,000"}, {42, "    100"}, {49, "      5"},
              {56, "   2.00"}, {64, " 0.500"}, {70, "  21.50"}, {77, "  3.00"}, {83, "  0.50"},
              {89, "  25.00"}, {96, "   1.08"}, {103, "  26.08"}}),
        cols({{0, "Swather"}, {23, "16 ft"}, {33, "        0"}, {42, "      0"}, {49, "      0"},
              {56, "   0.00"}, {64, " 0.250"}, {70, "   3.75"}, {77, "  0.00"}, {83, "  0.00"},
              {89, "   3.75"}, {96, "   0.00"}, {103, "   3.75"}}),
        underscores(110),
        "Notes:",
        "Labor: includes allocated labor plus any additional labor from self-propelled machine.",
        "Direct: Does not include interest on operating capital.",
    };
    // clang-format on
    EXPECT_TRUE(same_lines(lines_of(print_row(4, d, 4)), want));
}

// An implement's line adds the costs of the tractor that tracnum names to its own. The multiplier
// tmult scales the tractor's fuel, repair and labor but not its fixed cost, which takes the
// performance rate alone.
TEST(InrepCost, ImplementsPerAcreWithTheirPowerUnit) {
    InrepSet s;
    add_param(s);
    add_labor(s);
    add_tractors(s);
    // Every argument is a string, so two swapped values still compile; check them against the
    // field list below. fmult is 0.8 on each row, yet the expected fuel does not contain it: Disk
    // gives 12.50 x 0.2 x 1.5 = 3.75, where applying it would give 3.00.
    auto impl = [&](const char* name, const char* size, const char* P, const char* S, const char* R,
                    const char* L, const char* U, const char* perf, const char* trac, const char* tmult,
                    const char* lt, const char* addlab, const char* flag) {
        // clang-format off
        s.add("implmnts", {{"name", name}, {"size", size}, {"purprice", P}, {"svrate", S},
                           {"rmrate", R}, {"uselife", L}, {"annuse", U}, {"perfrate", perf},
                           {"tracnum", trac}, {"tmult", tmult}, {"fmult", "0.8"}, {"ltcode", lt},
                           {"addlab", addlab}, {"dispimp", flag}});
        // clang-format on
    };
    // Added as Disk, Wagon, Ripper but expected as Disk, Ripper, Wagon, so the report's sorting by
    // name is checked too.
    impl("Disk", "20 ft", "2000", "10", "60", "10", "200", "0.2", "1", "1.5", "2", "1", "Y");
    // A tracnum of 0 means no power unit: the Power Unit column stays blank and labor comes from
    // the implement alone.
    impl("Wagon", "small", "500", "0", "0", "5", "50", "0.1", "0", "1", "1", "2", "Y");
    // Number 9 is beyond the four tractors added, and must act like no power unit instead of
    // failing. Life, use and performance rate are 0 as well, so the line prints zeros throughout
    // and still appears because its flag is Y.
    impl("Ripper", "5 shank", "0", "0", "0", "0", "0", "0", "9", "1", "", "0", "Y");
    // An empty display flag counts as not shown, so this row is missing from the expected lines.
    impl("Blank flag", "1", "1", "0", "0", "1", "1", "1", "1", "1", "", "0", "");
    const AppxData d = s.open();
    // Disk on the Big tractor (R 0.2, M 1.5): unit fuel 2.50 x 5 x 0.3 = 3.75;
    // unit repair 0.90 x 0.3 = 0.27; unit labor 15 x 0.3 = 4.50; unit fixed
    // 1.2791389 x 0.2 = 0.2558; implement repair 2000 x 60 % / 2000 x 0.2 =
    // 0.12; implement labor 12.50 x 0.2 x 1 = 2.50; implement fixed (1800 x
    // 0.149029489 + 200 x 0.08) / 200 x 0.2 = 0.2843; direct 7.00 + 3.75 +
    // 0.12 + 0.27 = 11.14; total 11.6801.
    // Wagon without a power unit: labor 15 x 0.1 x 2 = 3.00; fixed 500 x
    // 0.250456455 / 50 x 0.1 = 0.2505; total 3.2505.
    // clang-format off
    const Lines want = {
        "Table 5.  Implements: estimated purchase price, annual use, useful life, performance rate,",
        "          and direct and fixed cost per acre, Lake County",
        underscores(123),
        "                                 Power      Purchase Annual Useful  Perf  Labor  Fuel  ---R&M----  Total  --Fixed---  Total",
        "Item Name             Size       Unit          Price    Use  Life   Rate               Imp.  P.U. Direct  Imp.  P.U.   Cost",
        underscores(123),
        "                                             dollars  hours years  hr/ac  ----------------------$/acre---------------------",
        "",
        cols({{0, "Disk"}, {22, "20 ft"}, {33, "150"}, {43, "    2,000"}, {52, "    200"},
              {59, "    10"}, {66, " 0.200"}, {72, "   7.00"}, {79, "  3.75"}, {85, "  0.12"},
              {91, "  0.27"}, {97, "  11.14"}, {104, "  0.28"}, {110, "  0.26"},
              {116, "  11.68"}}),
        cols({{0, "Ripper"}, {22, "5 shank"}, {43, "        0"}, {52, "      0"}, {59, "     0"},
              {66, " 0.000"}, {72, "   0.00"}, {79, "  0.00"}, {85, "  0.00"}, {91, "  0.00"},
              {97, "   0.00"}, {104, "  0.00"}, {110, "  0.00"}, {116, "   0.00"}}),
        cols({{0, "Wagon"}, {22, "small"}, {43, "      500"}, {52, "     50"}, {59, "     5"},
              {66, " 0.100"}, {72, "   3.00"}, {79, "  0.00"}, {85, "  0.00"}, {91, "  0.00"},
              {97, "   3.00"}, {104, "  0.25"}, {110, "  0.00"}, {116, "   3.25"}}),
        underscores(123),
        "Notes:",
        "Labor: Includes labor from Power unit plus additional labor from the implement.",
        "Total Direct: Does not include interest on operating capital.",
    };
    // clang-format on
    EXPECT_TRUE(same_lines(lines_of(print_row(5, d, 5)), want));
}

// These costs are per year, so the yearly use in fullut multiplies labor and fuel, and repair is
// divided by life alone. The pump's transftn and ftntrans are reciprocals, 0.5 and 2.
TEST(InrepCost, SingleDurablesPerYear) {
    InrepSet s;
    add_param(s);
    add_labor(s);
    // clang-format off
    s.add("durinv", {{"name", "Pump"}, {"unit", "acin"}, {"transftn", "0.5"}, {"ftntrans", "2"},
                     {"fullut", "100"}, {"ftcode", "EL"}, {"fcrate", "40"}, {"ltcode", "1"},
                     {"labuse", "0.1"}, {"purprice", "10000"}, {"svrate", "10"},
                     {"rmrate", "50"}, {"uselife", "10"}, {"dispdurb", "Y"}});
    // Has no labor type, fuel code or operation time, so those columns print as 0 and the direct
    // cost is repair alone: 40.00 + 407.41 = 447.41. It is added after Pump but printed before it.
    s.add("durinv", {{"name", "Bin"}, {"unit", "bu"}, {"fullut", "5000"}, {"purprice", "4000"},
                     {"svrate", "0"}, {"rmrate", "20"}, {"uselife", "20"}, {"dispdurb", "Y"}});
    // Flagged N, so it must not show up between Bin and Pump, where its name would sort.
    s.add("durinv", {{"name", "Hidden"}, {"unit", "ea"}, {"purprice", "1"}, {"dispdurb", "N"}});
    // clang-format on
    const AppxData d = s.open();
    // Pump: labor 15 x 0.1 x 100 x 0.5 = 75; fuel 0.10 x 40 x 0.5 x 100 = 200;
    // repair 10000 x 50 % / 10 = 500; fixed 9000 x 0.149029489 + 1000 x 0.08
    // = 1421.2654; total 2196.2654.
    // Bin: repair 4000 x 20 % / 20 = 40; fixed 4000 x 0.101852209 = 407.4088.
    // clang-format off
    const Lines want = {
        "Table 6.  Single durable inputs: estimated purchase price, annual use, useful life, fuel consumption rate,",
        "          labor, fuel, R&M, total direct, fixed and total cost per year, , Lake County",
        underscores(122),
        "Item Name           Unit of     Purchase Annual Useful   Fuel Operation   Labor    Fuel     R&M    Total    Fixed    Total",
        "                    Measure        Price    Use   Life    Use      Time                           Direct              Cost",
        underscores(122),
        "                                 dollars  hours  years gal/hr  units/hr    $/yr    $/yr    $/yr     $/yr     $/yr     $/yr",
        "",
        cols({{0, "Bin"}, {23, "bu"}, {31, "    4,000"}, {40, "   5000"}, {47, "     20"},
              {54, "   0.00"}, {61, "    0.0000"}, {71, "    0.00"}, {79, "    0.00"},
              {87, "   40.00"}, {95, "    40.00"}, {104, "   407.41"}, {113, "   447.41"}}),
        cols({{0, "Pump"}, {23, "acin"}, {31, "   10,000"}, {40, "    100"}, {47, "     10"},
              {54, "  40.00"}, {61, "    0.5000"}, {71, "   75.00"}, {79, "  200.00"},
              {87, "  500.00"}, {95, "   775.00"}, {104, "  1421.27"}, {113, "  2196.27"}}),
        underscores(122),
        "Notes:",
        "Labor: Includes allocated labor from the durable input.",
        "Total Direct: Does not include interest on operating capital.",
    };
    // clang-format on
    EXPECT_TRUE(same_lines(lines_of(print_row(6, d, 6)), want));
}

// Zero divisors: no useful life or no annual use leave repair and fixed
// cost at 0; a rate of 0 recovers the price less salvage evenly.
TEST(InrepCost, ZeroDivisorsAndZeroRate) {
    // The interest rate is left at its default, which the last tractor case below relies on as a
    // rate of 0.
    AppxValues v;
    CostMachine t;
    // Repair divides by life times annual use, so either one at 0 would give infinity. The two
    // cases zero one divisor at a time, with the other left valid.
    t.purprice = 1000, t.svrate = 10, t.rmrate = 50, t.uselife = 0, t.annuse = 100;
    TracApxCost c = tracapx_cost(t, v);
    EXPECT_EQ(c.rm, 0.0);
    EXPECT_EQ(c.fixed, 0.0);
    t.uselife = 10, t.annuse = 0;
    c = tracapx_cost(t, v);
    EXPECT_EQ(c.rm, 0.0);
    EXPECT_EQ(c.fixed, 0.0);
    t.annuse = 100;
    // At i = 0 the usual recovery formula becomes 0 / 0, so this case needs the even split: 900 /
    // 10 = 90 per year, 0.90 per hour.
    c = tracapx_cost(t, v); // i = 0: (1000 - 100) / 10 per year, / 100 hours
    EXPECT_NEAR(c.fixed, 0.9, 1e-12);
    OdurInput u;
    // A durable's repair and fixed cost are yearly, so useful life is the divisor to guard here.
    u.purprice = 1000, u.rmrate = 50, u.uselife = 0;
    const OdurApxCost o = odurapx_cost(u, v);
    EXPECT_EQ(o.rm, 0.0);
    EXPECT_EQ(o.fixed, 0.0);
    // An infinity or NaN in any part would carry into the sum, so checking the total covers labor
    // and fuel as well.
    EXPECT_TRUE(std::isfinite(o.total));
}

// 42 lines on a page for tractors, self-propelled machines and durables
// (rows 8 to 49), 36 for implements (rows 8 to 43).
TEST(InrepPaging, CostReportsPageLimits) {
    // One set holds the rows for all four reports, each with one item more than fits on a page, so
    // that exactly one item spills onto page two.
    InrepSet s;
    add_param(s);
    add_labor(s);
    struct Case {
        int row;
        const char* table;
        const char* flag;
        int perPage;
    };
    // Each entry ties a report's row to its table, its own display flag and its page limit; with a
    // wrong flag name the items would not be shown.
    const Case cases[] = {{3, "tractors", "disptrac", 42},
                          {4, "selfpros", "dispself", 42},
                          {5, "implmnts", "dispimp", 36},
                          {6, "durinv", "dispdurb", 42}};
    for (const Case& c : cases)
        for (int k = 1; k <= c.perPage + 1; ++k) {
            // The two-digit form keeps name order equal to number order; unpadded, M10 would sort
            // before M2 and the page-end checks would find other items.
            const std::string name = two_digits("M", k);
            s.add(c.table, {{"name", name}, {c.flag, "Y"}});
        }
    // All four tables are filled before this single open, and each report is then printed from the
    // same data.
    const AppxData d = s.open();
    for (const Case& c : cases) {
        const DeviceFile dev = print_row(c.row, d, 1);
        const Lines got = lines_of(dev);
        // Index of the first line of page two: 8 head lines plus the full page, 50 for 42 items
        // and 44 for implements.
        const size_t page2 = 8 + static_cast<size_t>(c.perPage);
        // Page two holds 8 head lines and one item, then the 4 closing lines: 50 + 9 + 4 = 63.
        // Asserting the size first protects the indexing below from running past the end.
        ASSERT_EQ(got.size(), page2 + 9 + 4) << c.table;
        EXPECT_EQ(got[page2 - 1].substr(0, 3), "M" + std::to_string(c.perPage)) << c.table;
        // The whole head is repeated directly after the last item, with no rule or notes closing
        // page one. The number is 1 because that was passed to print_row, whatever the report.
        EXPECT_EQ(got[page2].substr(0, 8), "Table 1.") << c.table;
        EXPECT_EQ(got[page2 + 7], "") << c.table;
        EXPECT_EQ(got[page2 + 8].substr(0, 3), "M" + std::to_string(c.perPage + 1)) << c.table;
        // The rule is at page2 + 9, straight after the one item, so the notes follow the last item
        // and are not pushed to the page's foot.
        EXPECT_EQ(got[page2 + 10], "Notes:") << c.table;
        // Page starts are indexes into the whole list of lines, not rows within a page, so the
        // second equals page2.
        EXPECT_EQ(dev.pageStarts(), (std::vector<int>{0, static_cast<int>(page2)})) << c.table;
    }
}

} // namespace
} // namespace tavo::inreptest
